#pragma once
// A liability row of the statement: its title is bold; so is its right text when it is no amount.
#include "views/StatementListItem.h"

class StatementListItem2 : public StatementListItem {
    ZV_CLASS(StatementListItem2, StatementListItem)
public:
    ListItem* setup(int32_t id, const zv::Value& item) override;
};
