#pragma once
// A section header row of the statement: bold texts with a full rule under the row and, unless the
// item says skipLine2, another across its top.
#include "views/StatementListItem.h"

class StatementListItem3 : public StatementListItem {
    ZV_CLASS(StatementListItem3, StatementListItem)
public:
    ListItem* setup(int32_t id, const zv::Value& item) override;
};
