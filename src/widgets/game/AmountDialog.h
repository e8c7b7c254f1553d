#pragma once
// The numeric text-input dialog: a modal panel over the whole screen with a title, a read-only
// message, an amount field with a prompt and the number keyboard, and OK and Cancel. On this
// desktop it is drawn in the window (the card's paper, the field on the classic layer's native
// text field); nothing under it takes a press while it is open. Its events go to the object that
// created it, by name: amountTyped(text) on each change of the field, amountConfirmed() on OK or
// Enter, amountCancelled() on Cancel or Escape.
#include <string>

#include "zelvane/zvElement.h"

class tnNativeTextNode;

class AmountDialog : public zvElement {
    ZV_CLASS(AmountDialog, zvElement)
public:
    static constexpr double kWidth = 440;
    static constexpr double kHeight = 340;
    static constexpr int32_t kMaxDigits = 9;

    void onCreate();
    void onRelease();
    /// Shows the dialog with its texts; the field takes the focus.
    void open(const std::string& title, const std::string& message, const std::string& prompt,
              const std::string& text);
    /// Takes the dialog off the screen (it can be opened again).
    void close();
    bool isOpen() const { return open_; }
    std::string amount() const;
    /// Where the panel's corner lies in design units.
    double left() const;
    double top() const;

    void onClick(zvObject* target, zv::Value event);
    void onTouchBegin(zvObject* target, zv::Value event);
    void onChange(zvObject* node, zv::Value event);
    void confirm();
    void cancel();

private:
    void press(const std::string& name);
    void showPrompt();
    void tellOwner(const char* method, const zv::Value& arg = zv::Value());
    tnNativeTextNode* field() const;
    bool open_ = false;
};
