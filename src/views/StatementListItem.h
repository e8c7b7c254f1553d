#pragma once
// A row of the financial statement: a left text and a right amount (or text) over two rules, a
// highlight band that can flash, and a check box shown only while the sheet lets the player pick
// rows. A pick is a click (or the end of the primary touch) on a row whose check box is shown: it
// unticks every other statement row and reports the row to the list; a second click takes the pick
// back. The item is the empty text (a blank filler row), another text ("left$amount"), or a record
// with the optional members title, amount, title2, target, property, highlight and skipLine2.
#include <memory>
#include <string>

#include "views/ListItem.h"

namespace zvp::g2d {
class Quad;
}

class tnGpuAnimatedSpriteNode;
class tnGpuTextNode;
class zvTweenable;

class StatementListItem : public ListItem {
    ZV_CLASS(StatementListItem, ListItem)
public:
    /// The item the row was set up with.
    const zv::Value& Asset() const { return asset_; }
    bool selected() const { return selected_; }
    bool checkBoxShown() const { return checkBox_; }
    /// The left and right texts as shown ("" when the row has no right text).
    std::string leftText() const;
    std::string rightText() const;
    bool hasRightText() const;
    /// Whether the band is flashing.
    bool flashing() const { return flashing_; }
    /// The highlight band and the rules under the left and right texts.
    zvp::g2d::Quad* band() const { return band_.get(); }
    zvp::g2d::Quad* line() const { return line_.get(); }
    zvp::g2d::Quad* line2() const { return line2_.get(); }

    ListItem* setup(int32_t id, const zv::Value& item) override;
    void refreshTransform() override;
    void clear() override;
    void onClick(zvObject* clickable, const zv::Value& event) override;
    void onTouchEnd(zvObject* touchable, const zv::Value& event) override;
    void setShown(bool shown) override;

    /// Shows the check box (and flashes the row) when the row's target is the key, or is set and
    /// the key is "*"; returns the row then, else null.
    StatementListItem* showCheckBoxWithKey(const std::string& key);
    void hideCheckBox(bool force = false);
    void highlight();
    void flash();

    void onUncheckListItems();
    void onUnhighlightListItems();
    void onRelease();

protected:
    tnGpuTextNode* label() const;
    tnGpuTextNode* label2() const;
    /// Turns a text node bold in the statement's bold face.
    static void embolden(tnGpuTextNode* text);

private:
    tnGpuAnimatedSpriteNode* checkBox();
    void showBox(bool checked);
    zvTweenable* bandTween();
    void pick();
    void stopBand();
    zv::Value asset_;
    std::shared_ptr<zvp::g2d::Quad> band_, line_, line2_;
    bool selected_ = false;
    bool checkBox_ = false;
    bool flashing_ = false;
    bool boxChecked_ = false;
};
