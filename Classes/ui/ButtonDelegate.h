#pragma once
// Reports of a Button; every operation is empty by default.

class Button;

class ButtonDelegate {
public:
    virtual ~ButtonDelegate() = default;
    virtual void ButtonSelected(Button*) {}
    virtual void ButtonUnselected(Button*) {}
    virtual void ButtonActivated(Button*) {}
    virtual void ButtonDeactivated(Button*) {}
    virtual void ButtonEnalbed(Button*) {}
    virtual void ButtonDisabled(Button*) {}
};
