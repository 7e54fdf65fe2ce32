#pragma once
// Events delivered by the dispatcher: touches, keys and named custom events.
#include <string>
#include <vector>

#include "input/Touch.h"

namespace eng {

class Node;

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    /// Stops delivery to the listeners after the current one.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    /// The node of the listener being called (scene-graph listeners), else null.
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }
    void resetPropagation() { stopped_ = false; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };
    EventTouch() : Event(Type::Touch) {}
    Phase phase = Phase::Began;
    std::vector<Touch*> touches;
};

/// Character: a desktop keyboard's letter, digit or space key (`character` says which); a phone sends none.
enum class KeyCode { Back, Menu, Character, Other };

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode code, bool pressed, char character = 0)
        : Event(Type::Keyboard), keyCode(code), isPressed(pressed), character(character) {}
    KeyCode keyCode;
    bool isPressed;
    char character; ///< Character keys: 'a'..'z', '0'..'9' or ' '
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(Type::Custom), name_(std::move(name)) {}
    const std::string& getEventName() const { return name_; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

private:
    std::string name_;
    void* userData_ = nullptr;
};

} // namespace eng
