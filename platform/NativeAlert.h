#pragma once
// The native dialogs extension's one-button alert: a title, a message and a button label. The
// answer is not reported. Shown by the platform's own message box when a window exists; tests and
// headless runs put a handler of their own in its place.
#include <functional>
#include <string>

namespace zvp {

struct AlertRequest {
    std::string title;
    std::string message;
    std::string button;
};

class NativeAlert {
public:
    using Handler = std::function<void(const AlertRequest&)>;
    static void show(const AlertRequest& a);
    /// Takes the place of the platform's message box; an empty handler gives it back.
    static void setHandler(Handler h);
};

}  // namespace zvp
