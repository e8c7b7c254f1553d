#pragma once
// The native mobile extension: started at launch where the device has it, and its one service, a
// modal credentials dialog (title, message, accept and cancel labels) that reports the label of
// the button that dismissed it. Desktops have no such extension: the support test answers no.
// Tests put a stand-in of their own in its place.
#include <functional>
#include <memory>
#include <string>

namespace zvp {

struct CredentialsRequest {
    std::string title;
    std::string message;
    std::string acceptLabel;
    std::string cancelLabel;
};

class NativeMobileExtension {
public:
    using Dismissed = std::function<void(const std::string& label)>;
    virtual ~NativeMobileExtension() = default;
    virtual void start() = 0;
    virtual bool started() const = 0;
    /// Shows the dialog; `dismissed` gets the label of the button pressed.
    virtual void showCredentialsDialog(const CredentialsRequest& request, Dismissed dismissed) = 0;

    /// Whether this device has the extension (never on a desktop, unless a stand-in is installed).
    static bool isSupported();
    /// The extension, or null where it is not supported.
    static NativeMobileExtension* instance();
    /// Puts a stand-in in place of the device's extension; null takes it away again.
    static void install(std::shared_ptr<NativeMobileExtension> extension);
};

}  // namespace zvp
