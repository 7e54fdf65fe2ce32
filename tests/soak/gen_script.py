#!/usr/bin/env python3
"""Writes runner scripts for unattended runs (standard library only; the same arguments give the same
script).

  gen_script.py soak MODES_FILE NAME SECONDS    autoplay one mode for SECONDS of game time, restarting
                                                from the result screen, then dump the final scene
  gen_script.py monkey SEED SECONDS             a tour of the settings and theme screens, then random
                                                taps, swipes, multi-touch, back key and background/foreground
                                                over every screen, then a dump

The script goes to stdout; its last line dumps the scene to final.json (relative to the run's folder)."""
import random
import sys

DESIGN_W, DESIGN_H = 768, 1365
STARTUP_SECONDS = 5       # the splash and the home screen's slide-in
START_BUTTON = (384, 608)  # home: start
HOME_BUTTONS = [(192, 195), (576, 195)]  # home: settings, colour themes
THEME_BUTTONS = [(20, 682), (45, 65), (145, 65), (345, 65), (745, 65), (384, 700)]  # back, swatches, preview
SETTINGS_BUTTONS = [(384, 136 + 273 * k) for k in range(5)]  # back, contact, sound type, rate, more games
BACK_KEY_CLOSE_DELAY = (0.05, 0.6)  # the back key again closes the quit dialog the first one raised
AGAIN_BUTTON = (384, 519)  # result screen: play again
RESTART_EVERY = 20        # seconds between taps on "again" (a no-op on a board still running)


def start_line(modes_file, name):
    """The runner line of mode NAME: "start MODE SUB"."""
    for line in open(modes_file, encoding="utf-8"):
        fields = line.split("#", 1)[0].split()
        if fields and fields[0] == name:
            if len(fields) != 4 or fields[1] != "start":
                sys.exit(f"gen_script.py: line of {name!r} in {modes_file} is not 'NAME start MODE SUB'")
            return " ".join(fields[1:])
    sys.exit(f"gen_script.py: no mode {name!r} in {modes_file}")


def soak(modes_file, name, seconds):
    out = [f"# autoplay {name} for {seconds:g} s", f"wait {STARTUP_SECONDS}", start_line(modes_file, name), "wait 1",
           "autoplay on"]
    left = seconds
    while left > 0:
        step = min(RESTART_EVERY, left)
        out.append(f"wait {step:g}")
        left -= step
        if left > 0:
            out.append("tap %g %g" % AGAIN_BUTTON)
    out.append("dump final.json")
    return out


class Monkey:
    """Random input; tracks which fingers are down so every line is valid."""

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.down = {}
        self.out = [f"# monkey, seed {seed}", f"wait {STARTUP_SECONDS}"]
        self.time = STARTUP_SECONDS

    def point(self):
        return self.rng.uniform(0, DESIGN_W), self.rng.uniform(0, DESIGN_H)

    def wait(self, seconds):
        self.out.append(f"wait {seconds:.3f}")
        self.time += seconds

    def tap(self, x, y):
        if 0 in self.down:  # a tap is finger 0: lift it first
            self.out.append("up 0 %.1f %.1f" % self.down.pop(0))
        self.out.append(f"tap {x:.1f} {y:.1f}")
        self.time += 1 / 60

    def swipe(self):
        finger = self.free_finger()
        (x, y), (tx, ty) = self.point(), self.point()
        self.out.append(f"down {finger} {x:.1f} {y:.1f}")
        steps = self.rng.randint(2, 8)
        for i in range(1, steps + 1):
            self.wait(1 / 60)
            self.out.append(f"move {finger} {x + (tx - x) * i / steps:.1f} {y + (ty - y) * i / steps:.1f}")
        self.out.append(f"up {finger} {tx:.1f} {ty:.1f}")

    def back_key(self):
        """The back key raises the quit dialog; pressing it again closes the dialog before any tap can land
        on "End Game" (which ends the run; it has an end-to-end test of its own)."""
        self.out.append("key back")
        self.wait(self.rng.uniform(*BACK_KEY_CLOSE_DELAY))
        self.out.append("key back")
        # Past the dialog's 0.25 s fade-out: a back key during it finds the closing dialog and does nothing,
        # so the next pair would raise a dialog and leave it open.
        self.wait(0.3)

    def foreground(self):
        """Back from the background. A dialog closed by a back key pair in the background fades out only
        now (no frame ran meanwhile): wait past its fade, or the next pair's first key finds it closing,
        does nothing, and the second raises a dialog that stays open for the random taps."""
        self.out.append("foreground")
        self.wait(0.3)

    def free_finger(self):
        while True:
            finger = self.rng.randint(0, 9)
            if finger not in self.down:
                return finger

    def multi_touch(self):
        fingers = [f for f in range(self.rng.randint(2, 5))]
        for f in fingers:
            if f not in self.down:
                self.down[f] = self.point()
                self.out.append("down %d %.1f %.1f" % ((f,) + self.down[f]))
        self.wait(self.rng.uniform(0, 0.2))
        for f in list(self.down):
            if self.rng.random() < 0.5:
                self.down[f] = self.point()
                self.out.append("move %d %.1f %.1f" % ((f,) + self.down[f]))
        self.wait(self.rng.uniform(0, 0.2))
        for f in list(self.down):
            if self.rng.random() < 0.7:
                self.out.append("up %d %.1f %.1f" % ((f,) + self.down.pop(f)))

    def step(self):
        r = self.rng.random()
        if r < 0.40:
            self.tap(*self.point())
        elif r < 0.50:
            # Aim for the buttons that lead deeper (start, a mode cell, "again") so every screen is reached,
            # and now and then for the settings and theme screens and what is on them.
            pick = self.rng.random()
            if pick < 0.15:
                self.tap(*self.rng.choice(HOME_BUTTONS))
            elif pick < 0.30:
                self.tap(*self.rng.choice(THEME_BUTTONS + SETTINGS_BUTTONS))
            else:
                self.tap(*self.rng.choice([START_BUTTON, AGAIN_BUTTON, (96, 1268), (396, 1268), (480, 494),
                                           (self.rng.choice([96, 288, 480, 672]), self.rng.uniform(200, 1365))]))
        elif r < 0.60:
            self.swipe()
        elif r < 0.70:
            self.multi_touch()
        elif r < 0.78:
            self.back_key()
        elif r < 0.81:
            self.out.append("background")
            self.wait(self.rng.uniform(0, 2))
            if self.rng.random() < 0.9:  # now and then the game stays in the background a while
                self.foreground()
        elif r < 0.82:
            self.foreground()
        elif r < 0.85:
            self.out.append("autoplay " + self.rng.choice(["on", "off"]))
        self.wait(self.rng.choice([0, 1 / 60, self.rng.uniform(0, 0.5), self.rng.uniform(0, 3)]))

    def tour_screens(self):
        """Opens the settings and theme screens from home, taps what is on them at random and goes back,
        so that every run visits both; the random part starts from home afterwards."""
        for open_button, buttons, back in ((HOME_BUTTONS[0], SETTINGS_BUTTONS[1:], SETTINGS_BUTTONS[0]),
                                           (HOME_BUTTONS[1], THEME_BUTTONS[1:], THEME_BUTTONS[0])):
            self.tap(*open_button)
            self.wait(0.5)
            for _ in range(self.rng.randint(3, 8)):
                self.tap(*self.rng.choice(buttons))
                self.wait(self.rng.uniform(0, 0.3))
            self.tap(*back)
            self.wait(0.5)

    def script(self, seconds):
        self.tour_screens()
        while self.time < seconds:
            self.step()
        for f in list(self.down):
            self.out.append("up %d %.1f %.1f" % ((f,) + self.down.pop(f)))
        self.out += ["foreground", "wait 1", "dump final.json"]
        return self.out


def main(argv):
    if len(argv) == 5 and argv[1] == "soak":
        lines = soak(argv[2], argv[3], float(argv[4]))
    elif len(argv) == 4 and argv[1] == "monkey":
        lines = Monkey(int(argv[2])).script(float(argv[3]))
    else:
        sys.exit(__doc__)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv)
