/*
 * Sends platform events through the host to a native text field and checks focus, text and the
 * runtime's text entry together. Injected events wait in the headless runtime until pumpEvents()
 * passes them on in order, so the press has set the focus by the time the text and the key arrive.
 */
#include <gtest/gtest.h>

#include "support/FrameworkTest.h"
#include "platform/HeadlessRuntime.h"
#include "platform/display/NativeTextField.h"
#include "platform/display/Stage.h"
#include "tarnelle/tnHost.h"
#include "tarnelle/tnScene.h"

class HostTextEntryTest : public FrameworkTest {};

TEST_F(HostTextEntryTest, APressFocusesTheFieldAndTheRuntimesTextAndKeysEditIt) {
    zvp::HeadlessRuntime rt(zvp::HeadlessOptions{.width = 1024, .height = 768});
    tnHost host(rt);
    zvp::NativeTextField field;
    field.setStage(&tnScene::stage());
    // Covers x 100 to 300 and y 100 to 130: the press at (150, 110) is inside, the later one at
    // (600, 600) outside.
    field.viewPort = zvp::Rect{100, 100, 200, 30};
    int changes = 0;
    field.addListener(zvp::NativeTextEventType::Change, [&](const zvp::NativeTextEvent&) { ++changes; });
    auto event = [&](zvp::EventType t, float x = 0, float y = 0) {
        zvp::Event e;
        e.type = t;
        e.x = x;
        e.y = y;
        e.button = zvp::MouseButton::Left;
        return e;
    };
    rt.inject(event(zvp::EventType::MouseDown, 150, 110));
    rt.inject(event(zvp::EventType::MouseUp, 150, 110));
    zvp::Event text = event(zvp::EventType::TextInput);
    text.text = "Añb";
    rt.inject(text);
    zvp::Event back = event(zvp::EventType::KeyDown);
    // Backspace removes the last letter, so "Añb" becomes "Añ".
    back.keyCode = 8;
    rt.inject(back);
    host.pumpEvents();
    EXPECT_TRUE(field.focused());
    EXPECT_EQ(zvp::NativeTextField::focusedField(), &field);
    EXPECT_EQ(field.text, "Añ");
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(rt.textInputActive()) << "the platform's text entry follows the focus";
    rt.inject(event(zvp::EventType::MouseDown, 600, 600));
    host.pumpEvents();
    EXPECT_FALSE(field.focused()) << "a press elsewhere takes the focus away";
    EXPECT_FALSE(rt.textInputActive());
    // Without focus the same kind of event must leave the text as it was.
    text.text = "x";
    rt.inject(text);
    host.pumpEvents();
    EXPECT_EQ(field.text, "Añ");
}
