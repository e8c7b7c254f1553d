/*
 * Reads, stores and removes secrets with libsecret's blocking calls. Both operations first look
 * for a session bus, then address the item by its application and key under one shared schema.
 * Success is judged by whether the call set a GError, whose text ends up in the caller's error
 * string.
 */
#include "platform/Keyring.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>

namespace zvp {

namespace {

const SecretSchema* schema() {
    // Static, so the pointer given to libsecret stays valid. The attribute names must match those
    // passed in the calls below, and the null entry ends the list.
    static const SecretSchema s = {"org.zelvane.Secret",
                                   SECRET_SCHEMA_NONE,
                                   {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Frees the error after copying its text, so e must not be used afterwards.
std::string take(GError* e) {
    std::string m = e && e->message ? e->message : "the keyring refused";
    if (e) g_error_free(e);
    return m;
}

}  // namespace

bool Keyring::reachable() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A configured address is accepted without a connection attempt; the fallback below does check
    // that the socket exists.
    if (address && *address) return true;
    // The user bus of a systemd session, which GLib finds by itself.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::optional<std::string> Keyring::lookup(const std::string& application, const std::string& key, std::string& error) {
    if (!reachable()) {
        error = "no session bus";
        return std::nullopt;
    }
    GError* e = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &e, "application", application.c_str(), "key",
                                               key.c_str(), nullptr);
    if (e) {
        if (found) secret_password_free(found);
        error = take(e);
        return std::nullopt;
    }
    // No error and no result means nothing is kept under this key, which gives an empty string and
    // not nullopt.
    std::string out = found ? found : "";
    if (found) secret_password_free(found);
    return out;
}

bool Keyring::store(const std::string& application, const std::string& key, const std::string& secret,
                    std::string& error) {
    if (!reachable()) {
        error = "no session bus";
        return false;
    }
    GError* e = nullptr;
    if (secret.empty()) {
        // Clearing an item that does not exist sets no error, so it counts as success too.
        secret_password_clear_sync(schema(), nullptr, &e, "application", application.c_str(), "key", key.c_str(),
                                   nullptr);
    } else {
        const std::string label = application + " " + key;
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &e,
                                   "application", application.c_str(), "key", key.c_str(), nullptr);
    }
    if (e) {
        error = take(e);
        return false;
    }
    return true;
}

}  // namespace zvp
