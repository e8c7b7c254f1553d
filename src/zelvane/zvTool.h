#pragma once
// Base of every tool: a small object created under its element and reached through a handle.
#include "zelvane/zvObject.h"

class zvElement;

class zvTool : public zvObject {
    ZV_CLASS(zvTool, zvObject)
public:
    double orderWeight = 1;
    const std::string& handle() const { return handle_; }
    /// Setting the handle enters the tool in its element's table under that handle.
    void setHandle(const std::string& h);
    zvElement* element() const;

protected:
    void _release() override;
    void _recycle() override;

private:
    void leaveTable();
    std::string handle_;
};
