#pragma once
// A client of a web service that hands out its RSA public key, authenticates this application by
// its identifier encrypted with that key, and keeps the session it grants. The service is reached
// over https only, its certificate checked (against the system's roots, or the certificates a
// setting names). The session id and token are credentials (`KWCredentials`); the key and the
// application token live in memory only. Persistent values of a subclass live in one local store,
// `savePath()` + "_blob".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Rsa.h"
#include "zelvane/externals/kw/KWCredentials.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zvElement.h"

class KWWebService : public zvElement, public zvURLLoader::Client {
    ZV_CLASS(KWWebService, zvElement)
public:
    static constexpr const char* kPublicKeyPath = "/api/publickey";
    static constexpr const char* kAuthenticatePath = "/api/authenticate";
    static constexpr const char* kPostPath = "/api/postanything";
    static constexpr const char* kSessionHeader = "Authorization-Session";
    /// Setting keys: the service's base address, a PEM file of the certificates to trust for it
    /// (relative to the data folder, or absolute; empty: the system's), the application identifier.
    static constexpr const char* kUrlSetting = "reportServiceUrl";
    static constexpr const char* kCertificatesSetting = "reportServiceCertificates";
    static constexpr const char* kAppIdSetting = "reportApplicationId";
    /// The application identifier where the settings name none.
    static constexpr const char* kDefaultAppId = "ZELVANE-DESKTOP-0117";

    KWWebService();
    ~KWWebService() override;

    std::optional<zvp::RsaPublicKey> rsaKey;
    std::string APP_ID;
    /// Scheme and host, no trailing slash.
    std::string SERVICE_URL;
    /// The status of the answer to the request in flight (0 until one came).
    int32_t lastStatus = 0;
    /// When the client was made, in milliseconds since the epoch, and the time zone then (UTC minus
    /// local time, in minutes).
    double date = 0;
    int32_t timeZone = 0;

    /// Keeps the application identifier and the service's base address (a trailing "/" dropped).
    void setup(const std::string& appId, const std::string& url = "");
    /// The text as UTF-16 (little-endian), encrypted with the service's key, in Base64; "" (and a
    /// log line) without a key or when it does not fit.
    std::string encrypt(const std::string& text) const;

    // ---- the store
    virtual std::string savePath() const { return "com.brommel.KWWebService"; }
    std::string storeName() const { return savePath() + "_blob"; }
    zv::Record blob();
    void saveBlob();
    zv::Value getValue(const std::string& id, const zv::Value& init);
    void setValue(const std::string& id, const zv::Value& value);
    /// The stored list, stored empty first when absent; changing it changes the store.
    zv::List getArray(const std::string& id);

    // ---- the session
    const std::string& sessionID() const;
    const std::string& sessionToken() const;
    void setSessionID(const std::string& v);
    void setSessionToken(const std::string& v);
    /// Whether the kept session has been read (from the keyring, where one is used).
    bool credentialsLoaded() const { return credentials_ && credentials_->loaded(); }

    void onCreate();
    void onRelease();
    /// Where a request goes: the address, and whether it is https (nothing else is sent).
    std::string serviceAddress(const char* path) const;
    bool serviceAllowed() const;

    // ---- the states of authentication
    void enterGetPublicKey();
    void enterAuthenticate();

    /// The key and session steps failed; a subclass ends its work here.
    virtual void onError() {}
    /// A request failed without an answer the client could use (`lastStatus` tells the status).
    virtual void onLoaderIOError(const std::string& reason) { (void)reason; }
    /// The kept session became known (after `onCreate`).
    virtual void onCredentialsLoaded() {}

    /// Reads the key from the answer to the key request; false with the reason.
    bool readPublicKey(const std::string& text, std::string& error);
    /// Reads the session id from the answer to the authentication; false with the reason.
    static bool readSessionId(const std::string& text, std::string& out, std::string& error);

    void loaderDone(zvURLLoader* loader, const std::string& text) override;
    void loaderFailed(zvURLLoader* loader, const std::string& message) override;

protected:
    using Completion = void (KWWebService::*)(int32_t status, const std::string& text, const std::string& problem);
    /// The key request: header "accept" with "application/json", body "test".
    void getRequest(const std::string& url, Completion done);
    /// A POST of the body.
    void postRequest(const std::string& url, const std::string& body, Completion done);
    /// A POST of JSON with the session token in "Authorization-Session".
    void postRequestSession(const std::string& url, const std::string& body, Completion done);
    /// Every request ends here: the status (0 without an answer), the answer's text ("" on a
    /// failure) and, on a failure, its reason.
    void keyAnswered(int32_t status, const std::string& text, const std::string& problem);
    void authenticated(int32_t status, const std::string& text, const std::string& problem);
    static bool success(int32_t status) { return status >= 200 && status <= 299; }

private:
    void send(const std::string& url, const zvURLLoader::Request& request, Completion done);
    std::string certificates() const;
    zvURLLoader* loader_ = nullptr;
    Completion done_ = nullptr;
    /// Base64 of the encrypted application identifier: made after each key fetch, never stored.
    std::string appToken_;
    std::unique_ptr<KWCredentials> credentials_;
};
