/*
 * Exercises the key-value store against a real file in a temporary directory, from typed round
 * trips to damaged files, unreadable files and writers killed mid-save. The usual path is to set
 * values in memory, flush them, drop the memory with a reload and read back, so that the answer
 * has passed through the file. The store is one instance shared by the whole process, so the
 * fixture points it at a path of its own before a test and resets the path afterwards. The crash
 * test forks children that keep saving, kills them at random moments and compares the file with
 * what they reported through a pipe.
 */
#include <expat.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "TempDir.h"
#include "base/Log.h"
#include "storage/KeyValueStore.h"

namespace {

using eng::KeyValueStore;

// GoogleTest builds a new fixture object for each test, but the store behind store() outlives
// them, so the path has to be set and reset around the test body.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { store().setFilePath(path()); }
    void TearDown() override { store().setFilePath(""); }
    static KeyValueStore& store() { return KeyValueStore::instance(); }
    std::string path() const { return dir_.file("UserDefault.xml"); }
    /// Drops memory so the next access reads what flush wrote.
    void reload() { store().reloadForTesting(); }

    // Its lifetime bounds that of path(): TearDown still runs while this member exists, so the
    // store is pointed elsewhere before the member is destroyed.
    testutil::TempDir dir_;
};

// Each default differs from the type's zero value, so a getter that ignored its default argument
// would fail here.
TEST_F(KeyValueStoreTest, AbsentKeysGiveDefaults) {
    EXPECT_EQ(store().getIntegerForKey("n", 7), 7);
    EXPECT_EQ(store().getStringForKey("s", "d"), "d");
    EXPECT_TRUE(store().getBoolForKey("b", true));
    EXPECT_FLOAT_EQ(store().getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_FALSE(store().hasKey("n"));
    EXPECT_FALSE(std::filesystem::exists(path())) << "reading creates nothing";
}

TEST_F(KeyValueStoreTest, EveryTypeRoundTripsThroughTheFile) {
    // The key ends in a double quote, which would close the XML attribute early if it were written
    // as it stands.
    const std::string awkwardKey = "bestTimed10\"";
    // The 27 counts the bytes of the literal up to and including the colon. The NUL byte is added
    // by count, because building a string from a plain literal would stop at it.
    const std::string awkwardString = std::string("a <b> & 'c' \"d\"\n\ttab\r\x01 nul:", 27) + std::string(1, '\0') +
                                      "\xff broken utf8, \xc3\xa9 fine";
    store().setIntegerForKey("max", INT_MAX);
    store().setIntegerForKey("min", INT_MIN);
    store().setBoolForKey("on", true);
    store().setBoolForKey("off", false);
    // Neither 0.1f nor 1.0 / 3.0 has a short exact decimal form, so the file must carry enough
    // digits for the exact comparisons below to hold.
    store().setFloatForKey("tenth", 0.1f);
    store().setDoubleForKey("third", 1.0 / 3.0);
    store().setStringForKey(awkwardKey, awkwardString);
    store().setStringForKey("key with spaces", "  padded  ");
    store().setStringForKey("", "empty key");
    store().setStringForKey("emptyValue", "");
    ASSERT_TRUE(store().flush());
    reload();
    EXPECT_EQ(store().getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(store().getIntegerForKey("min"), INT_MIN);
    EXPECT_TRUE(store().getBoolForKey("on"));
    // The default is the opposite of the stored value, so a key lost on the way would read as true
    // and fail.
    EXPECT_FALSE(store().getBoolForKey("off", true));
    EXPECT_EQ(store().getFloatForKey("tenth"), 0.1f);
    EXPECT_EQ(store().getDoubleForKey("third"), 1.0 / 3.0);
    EXPECT_EQ(store().getStringForKey(awkwardKey), awkwardString);
    EXPECT_EQ(store().getStringForKey("key with spaces"), "  padded  ");
    EXPECT_EQ(store().getStringForKey(""), "empty key");
    EXPECT_TRUE(store().hasKey("emptyValue"));
    // An empty value must stay distinct from an absent key: a lost entry would give "def" here.
    EXPECT_EQ(store().getStringForKey("emptyValue", "def"), "");

    // The round trip alone would also pass if writer and reader shared the same odd format, so the
    // text on disk is checked too.
    std::string text = testutil::TempDir::read(path());
    EXPECT_NE(text.find("<int key=\"max\" value=\"2147483647\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("key=\"bestTimed10&quot;\""), std::string::npos) << text;
}

/// Texts that break naive writers: markup, entities, every ASCII control, the XML non-characters, broken
/// and overlong UTF-8, surrogates, byte-order marks, bidirectional overrides, combining floods, emoji
/// sequences and a long text.
std::vector<std::string> naughtyStrings() {
    // Some literals are split in two because a hex escape takes in all the hex digits that follow:
    // "\xbf" directly before "bom" would be read as one longer escape. Entries must stay distinct,
    // since the test uses them as keys and a repeated one would overwrite the value of the first.
    std::vector<std::string> texts = {
        "", " ", "  leading and trailing  ", "<", ">", "&", "\"", "'", "<![CDATA[x]]>", "]]>", "<!-- -->",
        "<?xml version=\"1.0\"?>", "&amp;", "&#0;", "&#xFFFE;", "&lt;b&gt;", "%s%n%x", "{{7*7}}", "${x}",
        "\xef\xbb\xbf" "bom first", "a\xef\xbb\xbf" "b",          // U+FEFF
        "\xef\xbf\xbe", "\xef\xbf\xbf", "x\xef\xbf\xbey\xef\xbf\xbfz", // U+FFFE, U+FFFF
        "\xef\xbf\xbd", "\xef\xb7\x90",                            // U+FFFD, U+FDD0
        "\xed\xa0\x80", "\xed\xbf\xbf",                            // surrogates in UTF-8 form
        "\xc0\xaf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf",            // overlong '/'
        "\xf4\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", // U+10FFFF, beyond it, 5 bytes
        "\xff", "\xfe\xff", "\xc3", "\xe2\x82",                    // stray and cut sequences
        "\xc2\x85" "next line", "\xe2\x80\xa8\xe2\x80\xa9",        // U+0085, U+2028, U+2029
        "\xe2\x80\xae" "reversed\xe2\x80\xac",                     // right-to-left override
        "Z\xcc\x8d\xcc\x8e\xcc\x8f\xcc\x90\xcc\x91\xcc\x92\xcc\x93", // combining marks
        "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7", // ZWJ family
        "\xe7\x94\xb0\xe4\xb8\xad\xe3\x81\x95\xe3\x82\x93", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
        "line\r\nbreaks\rand\nmore", "\r", "\r\n", "tab\there",
        std::string(100000, 'x') + "\xef\xbf\xbf",
    };
    // Adds 128 texts of three bytes, one for each code from 0 to 127. Building the middle string
    // by count lets the NUL byte in.
    for (int c = 0; c < 0x80; ++c) texts.push_back("<" + std::string(1, static_cast<char>(c)) + ">");
    return texts;
}

/// Whether a strict XML parser accepts the whole text; the reason when not.
::testing::AssertionResult isWellFormedXml(const std::string& text) {
    // Passing null leaves the encoding to the document: its declaration, or UTF-8 by default.
    XML_Parser parser = XML_ParserCreate(nullptr);
    // XML_TRUE marks this as the last piece of input, so a document that breaks off before its
    // root closes is an error and not a wait for more.
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    ::testing::AssertionResult result = ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    if (!ok) {
        // The error code and position live in the parser, so they are copied into the result
        // before the parser is freed.
        result << XML_ErrorString(XML_GetErrorCode(parser)) << " at line " << XML_GetCurrentLineNumber(parser)
               << ", column " << XML_GetCurrentColumnNumber(parser);
    }
    XML_ParserFree(parser);
    return result;
}

// Each text is stored twice, as a key and as a value, because the two go into different
// attributes. Text 3, for example, is the key of "value 3" and also the value under "v3".
TEST_F(KeyValueStoreTest, NaughtyStringsRoundTripByteExactAndTheFileStaysWellFormedXml) {
    const std::vector<std::string> texts = naughtyStrings();
    for (size_t i = 0; i < texts.size(); ++i) {
        store().setStringForKey(texts[i], "value " + std::to_string(i));     // as a key
        store().setStringForKey("v" + std::to_string(i), texts[i]);          // as a value
    }
    ASSERT_TRUE(store().flush());
    // A separate parser judges the file, since the store's own reader could accept its own
    // mistakes.
    EXPECT_TRUE(isWellFormedXml(testutil::TempDir::read(path())));
    reload();
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text #" + std::to_string(i));
        EXPECT_EQ(store().getStringForKey(texts[i]), "value " + std::to_string(i));
        EXPECT_EQ(store().getStringForKey("v" + std::to_string(i)), texts[i]);
    }
}

// Values live in memory until flush. A deletion takes effect in memory at once and must also
// remove the entry from the file at the next flush, or the reload would bring "a" back.
TEST_F(KeyValueStoreTest, SettingDoesNotWriteAndDeletingPersistsOnFlush) {
    store().setIntegerForKey("a", 1);
    store().setIntegerForKey("b", 2);
    EXPECT_FALSE(std::filesystem::exists(path()));
    ASSERT_TRUE(store().flush());
    store().deleteValueForKey("a");
    EXPECT_FALSE(store().hasKey("a"));
    ASSERT_TRUE(store().flush());
    reload();
    EXPECT_FALSE(store().hasKey("a"));
    EXPECT_EQ(store().getIntegerForKey("b"), 2);
}

// No flush or reload here: the conversion happens on values held in memory. The text "12" reads as
// 12, the integer 3 as "3" and as true, and 2.5 reads as the integer 2.
TEST_F(KeyValueStoreTest, OtherTypesConvertTolerantly) {
    store().setStringForKey("s", "12");
    store().setIntegerForKey("i", 3);
    store().setDoubleForKey("d", 2.5);
    EXPECT_EQ(store().getIntegerForKey("s"), 12);
    EXPECT_EQ(store().getStringForKey("i"), "3");
    EXPECT_EQ(store().getIntegerForKey("d"), 2);
    EXPECT_TRUE(store().getBoolForKey("i"));
}

// One way to spoil the store's file. The content "truncate" is a marker and not file text: the
// test replaces it with the first half of a file the store has just written.
struct DamageRow {
    // Becomes the last part of the test's name, so GoogleTest needs it unique and made of letters,
    // digits or underscores.
    const char* name;
    std::string content; // ignored when `directory`
    bool directory;
};

class KeyValueStoreDamage : public KeyValueStoreTest, public ::testing::WithParamInterface<DamageRow> {};

// Saves a good file, swaps it for the damaged one and reloads. The first read must then move the
// damage to a free name, log it and carry on as an empty store that can save again.
TEST_P(KeyValueStoreDamage, SetsTheFileAsideAndReadsAsEmpty) {
    store().setIntegerForKey("coins", 120);
    store().setStringForKey("name", "player");
    ASSERT_TRUE(store().flush());
    std::string good = testutil::TempDir::read(path());
    // The path must be free before the directory row can create a directory of the same name.
    std::filesystem::remove(path());
    const DamageRow& row = GetParam();
    if (row.directory) {
        // The inner directory makes the one at the store's path non-empty, so a plain remove would
        // not get rid of it.
        std::filesystem::create_directories(path() + "/inner");
    } else {
        dir_.write("UserDefault.xml", row.content == "truncate" ? good.substr(0, good.size() / 2) : row.content);
    }
    // Takes the first name for a set-aside copy, which forces the store to go on to ".damaged.1"
    // rather than replace the older copy.
    dir_.write("UserDefault.xml.damaged", "an earlier casualty");
    reload();

    eng::LogCapture capture;
    EXPECT_EQ(store().getIntegerForKey("coins", -1), -1);
    EXPECT_FALSE(store().hasKey("name"));
    EXPECT_TRUE(capture.contains("KeyValueStore - damaged store set aside: " + path())) << capture.text();
    // One newline means one log line, although two reads have gone to the store by now: the damage
    // is handled once and not again for the second key.
    EXPECT_EQ(std::count(capture.text().begin(), capture.text().end(), '\n'), 1) << capture.text();
    EXPECT_EQ(testutil::TempDir::read(path() + ".damaged"), "an earlier casualty") << "older copies are kept";
    EXPECT_TRUE(std::filesystem::exists(path() + ".damaged.1"));
    EXPECT_FALSE(std::filesystem::exists(path()));

    store().setIntegerForKey("coins", 5);
    EXPECT_TRUE(store().flush()) << "the game carries on saving";
    reload();
    EXPECT_EQ(store().getIntegerForKey("coins"), 5);
}

// The value 2147483648 is one more than INT_MAX. The garbage row gives its length of 12 because
// the literal holds NUL bytes, which would otherwise cut it short.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyValueStoreDamage,
    ::testing::Values(DamageRow{"truncated", "truncate", false}, DamageRow{"empty", "", false},
                      DamageRow{"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12), false},
                      DamageRow{"wrongRoot", "<plist><dict/></plist>", false},
                      DamageRow{"unknownType", "<userDefault><long key=\"a\" value=\"1\"/></userDefault>", false},
                      DamageRow{"intOutOfRange",
                                "<userDefault><int key=\"a\" value=\"2147483648\"/></userDefault>", false},
                      DamageRow{"missingKey", "<userDefault><int value=\"1\"/></userDefault>", false},
                      DamageRow{"badBase64", "<userDefault><string key64=\"!!\" value=\"x\"/></userDefault>", false},
                      DamageRow{"directory", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

/// Uses up the process's file descriptors for as long as it lives, so that the next open fails with EMFILE.
class DescriptorsExhausted {
public:
    DescriptorsExhausted() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        // Copying the saved limits keeps the hard limit as it was, and that is what lets the
        // destructor raise the soft limit again without privileges.
        rlimit low = saved_;
        low.rlim_cur = 256; // keeps the number of descriptors to fill small
        ::setrlimit(RLIMIT_NOFILE, &low);
        // Opens until open fails, and the descriptors collected are the ones the destructor has to
        // close. From here until then, other code in the process that needs a new descriptor fails
        // as well, including reads of the test's own files.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) fds_.push_back(fd);
    }
    ~DescriptorsExhausted() {
        for (int fd : fds_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    // The limits found on entry, put back by the destructor.
    rlimit saved_{};
    std::vector<int> fds_;
};

// A file that cannot be opened is not the same as a damaged one: its records may be intact. The
// store must neither move it nor save over it, and must merge once it reads again.
TEST_F(KeyValueStoreTest, AFileThatCannotBeReadIsNeitherSetAsideNorWrittenOver) {
    store().setIntegerForKey("best", 77);
    store().setIntegerForKey("coins", 120);
    ASSERT_TRUE(store().flush());
    const std::string saved = testutil::TempDir::read(path());
    // Without this the store would answer from memory and never need to open the file.
    reload();

    eng::LogCapture capture;
    {
        // The inner scope ends the shortage before the checks below, which need descriptors
        // themselves to read the file.
        DescriptorsExhausted exhausted;
        EXPECT_EQ(store().getIntegerForKey("best", -1), -1) << "nothing could be read";
        // This value is set while the records on disk are still unknown to the store, so a save
        // now would lose "best".
        store().setIntegerForKey("coins", 121);
        EXPECT_FALSE(store().flush()) << "saving now would write the records over";
    }
    EXPECT_TRUE(capture.contains("KeyValueStore - cannot read " + path())) << capture.text();
    EXPECT_TRUE(capture.contains("KeyValueStore - not saving over " + path())) << capture.text();
    EXPECT_EQ(testutil::TempDir::read(path()), saved);
    EXPECT_FALSE(std::filesystem::exists(path() + ".damaged")) << "a read failure is not damage";

    // The save has to bring in the file's records first and then lay the session's values over
    // them: best stays 77 from the file, while coins goes from 120 to 121.
    EXPECT_TRUE(store().flush()) << "once the file reads again, the save goes through";
    reload();
    EXPECT_EQ(store().getIntegerForKey("best"), 77) << "the file's records are kept";
    EXPECT_EQ(store().getIntegerForKey("coins"), 121) << "what the session set is kept on top";
}

// ---- crash safety ----------------------------------------------------------------------------------------

constexpr int kKeys = 50;

/// Runs in the child: keeps writing whole generations and reports each one that flush saved.
[[noreturn]] void writeGenerationsForever(const std::string& path, int reportFd) {
    // After the fork this is the child's own copy of the store, so what it sets never reaches the
    // parent's memory; the file and the pipe are the two ways across.
    KeyValueStore& store = KeyValueStore::instance();
    store.setFilePath(path);
    // Continues from the generation on disk, so numbers keep rising across children. With nothing
    // saved yet the first one is 1.
    for (int generation = store.getIntegerForKey("generation") + 1;; ++generation) {
        for (int k = 0; k < kKeys; ++k) store.setIntegerForKey("k" + std::to_string(k), generation);
        store.setStringForKey("label", "generation " + std::to_string(generation));
        store.setIntegerForKey("generation", generation);
        // The report follows the flush, so a number in the pipe stands for a save that has
        // finished. _exit leaves without running the exit handlers inherited from the test
        // process.
        if (store.flush() && write(reportFd, &generation, sizeof generation) != sizeof generation) _exit(2);
    }
}

// A child writes one number into all its keys, so a file mixed from two saves would show as keys
// that disagree. The pipe gives the lower bound for what the file must hold after a kill.
TEST_F(KeyValueStoreTest, KillAtAnyMomentLeavesAWholeGeneration) {
    // The fixed seed repeats the same delays from run to run, though where in a save the kill
    // lands still depends on timing.
    std::mt19937 random(42);
    int lastReported = 0;
    for (int kill = 0; kill < 300; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writeGenerationsForever(path(), pipeFds[1]);
        }
        // The parent must give up its write end, or the read loop below would never see the end of
        // the pipe and would hang.
        close(pipeFds[1]);
        // Between 0 and 14.999 milliseconds, so some children die before their first save and
        // others after several. The signal call that follows needs its leading colons because the
        // loop variable is also named kill.
        usleep(static_cast<useconds_t>(random() % 15000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that left through _exit(2) would make the comparison meaningless, so death by
        // signal is required.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own with status " << status;
        // The child is gone by now, so the pipe holds all its reports. Reading to the end leaves
        // the latest one in lastReported; if there were none, the value from the round before
        // stands.
        int generation = 0;
        while (read(pipeFds[0], &generation, sizeof generation) == sizeof generation) lastReported = generation;
        close(pipeFds[0]);

        eng::LogCapture capture;
        reload();
        int seen = store().getIntegerForKey("generation");
        SCOPED_TRACE("kill " + std::to_string(kill));
        ASSERT_GE(seen, lastReported) << "a reported flush was lost";
        // A child may be killed after its flush and before its report. With 41 reported, the file
        // may hold 42, but 43 would mean that a finished save went unreported.
        ASSERT_LE(seen, lastReported + 1) << "only the flush in flight may land unreported";
        for (int k = 0; k < kKeys; ++k) {
            // Before any save has landed, seen is 0 and the keys must be absent, which the default
            // of -1 shows.
            ASSERT_EQ(store().getIntegerForKey("k" + std::to_string(k), -1), seen > 0 ? seen : -1) << "key k" << k;
        }
        ASSERT_EQ(store().getStringForKey("label"), seen > 0 ? "generation " + std::to_string(seen) : "");
        // An empty log shows that the load met neither damage nor a read failure.
        ASSERT_EQ(capture.text(), "");
        // Takes over an unreported save. If 42 landed after a report of 41, the next child starts
        // at 43, and a bound still based on 41 would wrongly reject it.
        lastReported = seen;
    }
    EXPECT_GT(lastReported, 0) << "the child never finished a flush";
}

} // namespace

TEST_F(KeyValueStoreTest, LeftoversOfKilledWritersAreClearedOnLoad) {
    // A pid far above any real one stands for a writer killed mid-save; our own pid for a live one.
    const std::string dead = path() + ".tmp-999999999";
    const std::string live = path() + ".tmp-" + std::to_string(::getpid());
    // The suffix is not a number, so the file cannot be tied to a writer and must be left alone.
    const std::string other = dir_.file("UserDefault.xml.tmp-notapid");
    // Gives the three files the cut-off start of a store, as a writer stopped mid-save might leave
    // it.
    for (const std::string& f : {dead, live, other}) std::ofstream(f) << "<userDefault";
    store().setIntegerForKey("bestArcadeNORMAL", 12);
    ASSERT_TRUE(store().flush());
    store().reloadForTesting();
    // The leftovers must not disturb the real file, whose value still reads back.
    EXPECT_EQ(store().getIntegerForKey("bestArcadeNORMAL"), 12);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(other));
}
