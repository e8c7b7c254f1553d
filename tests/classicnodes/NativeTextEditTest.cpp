/*
 * Sends made-up mouse, key and text events through the runtime and checks the field's text, caret,
 * selection and clipboard. press(), type() and hit() inject their events and have the host pump
 * them before returning, so a result can be checked on the next line. SetUp() ends with a press on
 * the empty field, and the tests count on the focus this gives, since keys and text carry no
 * target of their own.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ClassicFixture.h"
#include "platform/Event.h"
#include "platform/KeyCodes.h"
#include "platform/display/NativeTextField.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/tnHost.h"
#include "tarnelle/tnTemplate.h"

namespace {
// The field spans x 100..300 and y 50..90, so the press at (150, 70) in SetUp() lands inside and
// one at (600, 600) outside.
const char* const kTemplate = R"(<template version="1">
  <name x="100" y="50" width="200" height="40" font="_sans" size="18" color="0x222222" selectable="true"></name>
</template>)";
}

// A template field edited through the runtime's own events, as a desktop user types.
class NativeTextEditTest : public ClassicFixture {
protected:
    void SetUp() override {
        ClassicFixture::SetUp();
        host = std::make_unique<tnHost>(*runtime);
        widget->scene->defaultTemplate = tnTemplate::parse(kTemplate);
        widget->scene->defaultTransform = zvSceneT::Parent::of(inputs);
        node = widget->scene->createNativeTextNode("name");
        node->fromTemplate();
        field = node->field();
        press(150, 70);
    }
    void TearDown() override {
        // The host was built on the runtime, so it goes before the base class tears down.
        host.reset();
        ClassicFixture::TearDown();
    }
    // Down and up share one event object, so both carry the same place, modifiers and click count.
    // A double press is a single pair with clicks set to 2, not two pairs.
    void press(float x, float y, uint16_t mods = 0, int clicks = 1) {
        zvp::Event e;
        e.type = zvp::EventType::MouseDown;
        e.button = zvp::MouseButton::Left;
        e.x = x;
        e.y = y;
        e.mods = mods;
        e.clicks = clicks;
        runtime->inject(e);
        e.type = zvp::EventType::MouseUp;
        runtime->inject(e);
        host->pumpEvents();
    }
    // The whole string travels in one event, so a filter or limit may have to take part of it, as
    // with "12a3".
    void type(const std::string& t) {
        zvp::Event e;
        e.type = zvp::EventType::TextInput;
        e.text = t;
        runtime->inject(e);
        host->pumpEvents();
    }
    // Sends the key down alone, with no TextInput after it, so hit() stands for commands and
    // type() for written text.
    void hit(int code, uint16_t mods = 0) {
        zvp::Event e;
        e.type = zvp::EventType::KeyDown;
        e.keyCode = code;
        e.mods = mods;
        runtime->inject(e);
        host->pumpEvents();
    }
    std::unique_ptr<tnHost> host;
    tnNativeTextNode* node = nullptr;
    zvp::NativeTextField* field = nullptr;
};

TEST_F(NativeTextEditTest, ArrowsHomeEndAndShiftSelectionEditAtTheCaret) {
    namespace key = zvp::key;
    ASSERT_TRUE(field->focused());
    // "a", then "b" before it gives "ba"; "c" typed at the start gives "cba", with the caret after
    // the "c" at 1.
    type("a");
    hit(key::Left);
    type("b");
    hit(key::Home);
    type("c");
    EXPECT_EQ(node->text(), "cba");
    EXPECT_EQ(field->caret(), 1u);
    // Shift leaves the anchor at 1 while the caret goes to the end, so Delete then removes "ba" as
    // a whole.
    hit(key::End, zvp::ModShift);
    EXPECT_EQ(field->selectedText(), "ba");
    hit(key::Delete);
    EXPECT_EQ(node->text(), "c");

    // Typed after the remaining "c", this makes "cab de".
    type("ab de");
    hit(key::Backspace, zvp::ModCtrl);
    EXPECT_EQ(node->text(), "cab ") << "Ctrl+Backspace takes the word before the caret";
    hit(key::Left, zvp::ModCtrl);
    EXPECT_EQ(field->caret(), 0u);
    // The word jump stops at 3, the end of "cab", and doesn't take the space after it.
    hit(key::Right, zvp::ModCtrl | zvp::ModShift);
    EXPECT_EQ(field->selectedText(), "cab");
    hit(key::Right);
    EXPECT_FALSE(field->hasSelection()) << "an arrow without Shift drops the selection at its end";
    EXPECT_EQ(field->caret(), 3u);
    // From caret 3 in "cab ", Backspace takes the "b" and Delete the space.
    hit(key::Backspace);
    hit(key::Delete);
    EXPECT_EQ(node->text(), "ca");
    type("\xC3\xA9\xE2\x82\xAC");  // UTF-8: two characters of two and three bytes
    hit(key::Left);
    hit(key::Backspace);
    EXPECT_EQ(node->text(), "ca\xE2\x82\xAC") << "one character at a time, never a byte";
}

TEST_F(NativeTextEditTest, CopyCutAndPasteGoThroughTheRuntimesClipboard) {
    namespace key = zvp::key;
    type("hello world");
    hit(key::Home);
    hit(key::Right, zvp::ModShift | zvp::ModCtrl);
    hit('C', zvp::ModCtrl);
    EXPECT_EQ(runtime->clipboardText(), "hello");
    hit(key::End);
    // The caret will stand at 5, before the existing space, so the pasted text brings its own
    // leading space.
    runtime->setClipboardText(" big");
    hit(key::Home);
    hit(key::Right, zvp::ModCtrl);
    hit('V', zvp::ModCtrl);
    EXPECT_EQ(node->text(), "hello big world") << "paste inserts at the caret";
    hit('A', zvp::ModCtrl);
    hit('X', zvp::ModCtrl);
    EXPECT_EQ(node->text(), "");
    EXPECT_EQ(runtime->clipboardText(), "hello big world");

    // The clipboard still holds the text of the last cut, so finding it unchanged shows that copy
    // and cut were both refused.
    field->displayAsPassword = true;
    type("secret");
    hit('A', zvp::ModCtrl);
    hit('C', zvp::ModCtrl);
    hit('X', zvp::ModCtrl);
    EXPECT_EQ(runtime->clipboardText(), "hello big world") << "a password never reaches the clipboard";
    EXPECT_EQ(node->text(), "secret");
}

TEST_F(NativeTextEditTest, TheLengthLimitAndTheRestrictionHoldForTypingAndPasting) {
    namespace key = zvp::key;
    node->maxChars(5)->restrict("0-9");
    type("12a3");
    EXPECT_EQ(node->text(), "123");
    // Filtering leaves "4567", and after "123" there is room for two, so "45" goes in. Cutting
    // first would keep "4x" and end at "1234".
    runtime->setClipboardText("4x567");
    hit('V', zvp::ModCtrl);
    EXPECT_EQ(node->text(), "12345") << "the paste is filtered, then cut at the limit";
    type("9");
    EXPECT_EQ(node->text(), "12345");
    // Selects the "5", so the "9" takes its place and the length stays at 5.
    hit(key::Left, zvp::ModShift);
    type("9");
    EXPECT_EQ(node->text(), "12349") << "typing over a selection at the limit replaces it";
    node->disableInput();
    type("1");
    hit(key::Backspace);
    EXPECT_EQ(node->text(), "12349") << "a read-only field takes no edits";
    hit(key::Left);
    hit(key::Home, zvp::ModShift);
    EXPECT_EQ(field->selectedText(), "1234") << "but the caret still moves and selects";
}

TEST_F(NativeTextEditTest, KeyDownsCarryTheirCharacterAndClicksPlaceTheCaret) {
    namespace key = zvp::key;
    std::vector<uint32_t> codes;
    field->addListener(zvp::NativeTextEventType::KeyDown, [&](const zvp::NativeTextEvent& e) { codes.push_back(e.charCode); });
    hit(key::Enter);
    hit(key::Left);
    hit('A');
    hit('A', zvp::ModShift);
    hit('1', zvp::ModShift);
    // Enter gives 13 and an arrow 0, having no character. Shift turns "a" into "A" and the 1 key
    // into "!".
    EXPECT_EQ(codes, (std::vector<uint32_t>{13, 0, 'a', 'A', '!'}));

    node->setText("abc def");
    EXPECT_EQ(field->caret(), 7u) << "a written text puts the caret at its end, with no edit";
    press(field->viewPort.x + 3, 70);
    EXPECT_EQ(field->caret(), 0u) << "a press at the left edge";
    // The plain press before set the anchor at 0; this one moves just the caret, to 7.
    press(field->viewPort.x + field->viewPort.width - 3, 70, zvp::ModShift);
    EXPECT_EQ(field->selectedText(), "abc def") << "Shift and a press extend the selection";
    press(field->viewPort.x + 10, 70, 0, 2);
    EXPECT_EQ(field->selectedText(), "abc") << "a double press selects the word";
    press(600, 600);
    EXPECT_FALSE(field->focused());
}

TEST_F(NativeTextEditTest, ALongTextScrollsInsideItsBoxToKeepTheCaretInside) {
    namespace key = zvp::key;
    // Sixty wide letters at size 18 can't fit in 200 pixels, so the line has to scroll.
    type(std::string(60, 'W'));
    std::vector<zvp::NativeTextField::Line> lines = field->lines();
    ASSERT_EQ(lines.size(), 1u);
    // The line's x already includes the scroll and goes below zero, so adding the caret's offset
    // gives its place inside the box.
    const float caretX = lines[0].x + field->offsetIn(lines[0], field->caret());
    EXPECT_LE(caretX, field->viewPort.width);
    EXPECT_LT(lines[0].x, 0) << "the start has scrolled out on the left";
    hit(key::Home);
    lines = field->lines();
    EXPECT_FLOAT_EQ(lines[0].x, field->padding()) << "Home scrolls back to the start";
}

TEST_F(NativeTextEditTest, AFieldDroppedByItsOwnKeyDownListenerIsNotTouchedAgain) {
    // The node is released while its own key event is still being handled. The focused field must
    // be cleared too, or later keys would go to a field that is gone.
    field->addListener(zvp::NativeTextEventType::KeyDown, [this](const zvp::NativeTextEvent&) { node->release(); });
    hit(zvp::key::Backspace);
    EXPECT_TRUE(node->isReleased());
    EXPECT_EQ(zvp::NativeTextField::focusedField(), nullptr);
}
