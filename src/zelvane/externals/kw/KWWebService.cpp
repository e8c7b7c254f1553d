/*
 * Runs the key and session steps of the web service and a small local store for subclasses.
 * Requests share one loader and one remembered completion: `send` starts the loader, and
 * `loaderDone` or `loaderFailed` hands the outcome to the completion. The key answer fills
 * `rsaKey`, which encrypts the application identifier for the authentication; the session id that
 * comes back is encrypted with the same key and becomes the token `postRequestSession` sends. So
 * `onCreate` must come before a session can be kept, `setup` before a request, and the key before
 * authentication.
 */
#include "zelvane/externals/kw/KWWebService.h"

#include <pugixml.hpp>

#include <chrono>
#include <ctime>

#include "platform/Base64.h"
#include "platform/Utf8.h"
#include "zelvane/core/zvSettings.h"
#include "zelvane/tools/helpers/zvJSONCodec.h"
#include "zelvane/tools/zvDataT.h"
#include "zelvane/zv.h"

ZV_REGISTER(KWWebService, "zelvane.externals.kw", zv::ISingleton)

namespace {
constexpr const char* kTag = "[KWWeb]";
constexpr const char* kSessionIdKey = "sessionID";
constexpr const char* kSessionTokenKey = "sessionToken";
// A session id longer than this is no id (and would not fit one RSA block).
constexpr size_t kMaxSessionId = 80;

// Characters above U+FFFF become a surrogate pair, each unit low byte first: U+1F600 gives v =
// 0xF600, the units 0xD83D and 0xDE00, and the bytes 3D D8 00 DE.
std::string utf16le(const std::string& text) {
    std::string out;
    for (char32_t cp : zvp::decodeUtf8(text)) {
        auto unit = [&](uint32_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>((u >> 8) & 0xFF);
        };
        if (cp >= 0x10000) {
            const uint32_t v = static_cast<uint32_t>(cp) - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(static_cast<uint32_t>(cp));
        }
    }
    return out;
}

/// The text of a JSON answer's field; "" when the answer is no object or has no such text.
bool answerField(const std::string& text, const char* field, std::string& out, std::string& error) {
    zv::Value v;
    if (!zvJSONCodec::parse(text, v, error) || !v.isRecord()) {
        error = "the answer is no JSON object";
        return false;
    }
    const zv::Value f = v.asRecord().get(field);
    if (!f.isText() || f.text().empty()) {
        error = std::string("the answer has no ") + field;
        return false;
    }
    out = f.text();
    return true;
}
}  // namespace

void KWWebService::bind(zv::Binder<KWWebService>& b) {
    b.method<&KWWebService::setup>("setup", "")
        .ZV_METHOD(KWWebService, encrypt)
        .ZV_METHOD(KWWebService, onCreate)
        .ZV_METHOD(KWWebService, onRelease)
        .ZV_METHOD(KWWebService, saveBlob)
        .ZV_METHOD(KWWebService, getValue)
        .ZV_METHOD(KWWebService, setValue)
        .ZV_METHOD(KWWebService, getArray)
        .method<&KWWebService::enterGetPublicKey>("$getPublicKey_onEnter")
        .method<&KWWebService::enterAuthenticate>("$authenticate_onEnter");
}

KWWebService::KWWebService() {
    const auto now = std::chrono::system_clock::now();
    date = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff counts seconds east of UTC, so the sign is turned: two hours east is 7200, which
    // gives -120.
    timeZone = static_cast<int32_t>(-local.tm_gmtoff / 60);
}

KWWebService::~KWWebService() = default;

void KWWebService::onCreate() {
    // `savePath()` is virtual; it is asked here and not in the constructor, where a subclass's
    // override would not be reached yet.
    credentials_ = std::make_unique<KWCredentials>(savePath());
    // `credentials_` is set before the load because the callback can run at once, inside this
    // call, and a subclass may then ask `credentialsLoaded()`.
    credentials_->load({kSessionIdKey, kSessionTokenKey}, [this] { onCredentialsLoaded(); });
}

void KWWebService::onRelease() {
    // With `loader_` null, a late call from the closed loader fails the test in `loaderDone` and
    // `loaderFailed`. With the credentials gone, the session getters give "" and the setters do
    // nothing.
    if (loader_) {
        loader_->close();
        loader_ = nullptr;
    }
    credentials_.reset();
}

void KWWebService::setup(const std::string& appId, const std::string& url) {
    APP_ID = appId.empty() ? zvSettings::get(kAppIdSetting, kDefaultAppId) : appId;
    SERVICE_URL = url.empty() ? zvSettings::get(kUrlSetting) : url;
    while (!SERVICE_URL.empty() && SERVICE_URL.back() == '/') SERVICE_URL.pop_back();
}

std::string KWWebService::encrypt(const std::string& text) const {
    if (!rsaKey) {
        zv::log(kTag, "no public key to encrypt with");
        return {};
    }
    std::string error;
    const auto sealed = rsaKey->encrypt(utf16le(text), error);
    if (!sealed) {
        zv::log(kTag, "cannot encrypt:", error);
        return {};
    }
    return zvp::base64Encode(*sealed);
}

// ---- the store

zv::Record KWWebService::blob() { return data()->get(storeName()); }
void KWWebService::saveBlob() { data()->save(storeName()); }

zv::Value KWWebService::getValue(const std::string& id, const zv::Value& init) {
    zv::Record b = blob();
    if (!b.has(id)) {
        b.set(id, init);
        saveBlob();
    }
    return b.get(id);
}

void KWWebService::setValue(const std::string& id, const zv::Value& value) {
    blob().set(id, value);
    saveBlob();
}

// The caller gets the stored list itself and can change it in place, but only a `saveBlob`
// afterwards writes that change out.
zv::List KWWebService::getArray(const std::string& id) {
    zv::Record b = blob();
    zv::List l = b.get(id).asList();
    if (!l) {
        // A stored value that is no list (a damaged store) is replaced by an empty one.
        if (b.has(id)) zv::log(kTag, "stored", id, "is no list: started empty");
        l = zv::List();
        b.set(id, l);
        saveBlob();
    }
    return l;
}

// ---- the session

const std::string& KWWebService::sessionID() const {
    static const std::string none;
    return credentials_ ? credentials_->get(kSessionIdKey) : none;
}
const std::string& KWWebService::sessionToken() const {
    static const std::string none;
    return credentials_ ? credentials_->get(kSessionTokenKey) : none;
}
void KWWebService::setSessionID(const std::string& v) {
    if (credentials_) credentials_->set(kSessionIdKey, v);
}
void KWWebService::setSessionToken(const std::string& v) {
    if (credentials_) credentials_->set(kSessionTokenKey, v);
}

// ---- requests

bool KWWebService::serviceAllowed() const { return SERVICE_URL.rfind("https://", 0) == 0 && SERVICE_URL.size() > 8; }

std::string KWWebService::serviceAddress(const char* path) const { return SERVICE_URL + path; }

std::string KWWebService::certificates() const {
    std::string file = zvSettings::get(kCertificatesSetting);
    if (file.empty() || file[0] == '/') return file;
    std::string path, error;
    if (!zvURLLoader::resolvePath(file, path, error)) {
        zv::log(kTag, "certificates", file, error);
        return {};
    }
    return path;
}

// One request at a time: a running one is closed and its completion forgotten, because `done_` is
// overwritten. `lastStatus` is cleared first so that an old status cannot pass for the new
// answer's.
void KWWebService::send(const std::string& url, const zvURLLoader::Request& request, Completion done) {
    lastStatus = 0;
    if (loader_) loader_->close();
    else loader_ = create<zvURLLoader>();
    done_ = done;
    if (!loader_) return;
    if (!serviceAllowed()) {
        // Keys and sessions only travel where the service's certificate is checked.
        loader_->release();
        // Cleared before the completion, which runs inside this call and may itself start a
        // request; that one then gets a new loader.
        loader_ = nullptr;
        (this->*done)(0, {}, SERVICE_URL.empty() ? "no service address set" : "the service address is not https");
        return;
    }
    zvURLLoader::Request r = request;
    r.post = true;
    r.httpsOnly = true;
    r.caFile = certificates();
    loader_->start(url, this, r);
}

// Goes out as a POST like the others, since `send` sets `post` for every request.
void KWWebService::getRequest(const std::string& url, Completion done) {
    zvURLLoader::Request r;
    r.headers = {{"accept", "application/json"}};
    r.body = "test";
    send(url, r, done);
}

void KWWebService::postRequest(const std::string& url, const std::string& body, Completion done) {
    zvURLLoader::Request r;
    r.body = body;
    send(url, r, done);
}

void KWWebService::postRequestSession(const std::string& url, const std::string& body, Completion done) {
    zvURLLoader::Request r;
    r.headers = {{"Content-Type", "application/json"}, {kSessionHeader, sessionToken()}};
    r.body = body;
    send(url, r, done);
}

void KWWebService::loaderDone(zvURLLoader* loader, const std::string& text) {
    if (loader != loader_) return;
    lastStatus = loader->status();
    // The status is read before the release, and `loader_` is cleared before the completion: that
    // may lead to the next request, and `send` would otherwise close and reuse a released loader.
    loader_ = nullptr;
    loader->release();
    if (done_) (this->*done_)(lastStatus, text, {});
}

void KWWebService::loaderFailed(zvURLLoader* loader, const std::string& message) {
    if (loader != loader_) return;
    lastStatus = loader->status();
    loader_ = nullptr;
    loader->release();
    // Completions tell a failed request by a non-empty `problem`, so a missing message gets a
    // text; "" would leave them to judge by the status alone.
    if (done_) (this->*done_)(lastStatus, {}, message.empty() ? "no answer" : message);
}

// ---- key and session

bool KWWebService::readPublicKey(const std::string& text, std::string& error) {
    std::string xml;
    if (!answerField(text, "PublicKey", xml, error)) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        error = "the public key is no XML";
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    const auto modulus = zvp::base64Decode(root.child("Modulus").text().as_string());
    const auto exponent = zvp::base64Decode(root.child("Exponent").text().as_string());
    if (!modulus || !exponent || modulus->empty() || exponent->empty()) {
        error = "the public key has no Modulus and Exponent in Base64";
        return false;
    }
    auto key = zvp::RsaPublicKey::fromComponents(*modulus, *exponent, error);
    if (!key) return false;
    rsaKey = std::move(key);
    return true;
}

bool KWWebService::readSessionId(const std::string& text, std::string& out, std::string& error) {
    std::string id;
    if (!answerField(text, "SessionId", id, error)) return false;
    if (!id.empty() && id[0] == '<') {
        // XML of simple content stands for its inner text.
        pugi::xml_document doc;
        if (!doc.load_buffer(id.data(), id.size()) || !doc.document_element()) {
            error = "the session id is unreadable XML";
            return false;
        }
        id = doc.document_element().text().as_string();
    }
    // `answerField` has refused an empty field, but an XML element without text still ends up
    // empty here. At the limit, 80 characters become 160 bytes of UTF-16 in `encrypt`.
    if (id.empty() || id.size() > kMaxSessionId) {
        error = "the session id is empty or too long";
        return false;
    }
    for (unsigned char c : id)
        if (c < 0x21 || c > 0x7E) {
            error = "the session id holds characters that are not printable";
            return false;
        }
    out = id;
    return true;
}

void KWWebService::enterGetPublicKey() {
    log(kTag, "requesting public key");
    getRequest(serviceAddress(kPublicKeyPath), &KWWebService::keyAnswered);
}

// Each step runs only while `error` is empty, so the log names the first cause. `nextState` needs
// a 2xx status, a readable key and the application identifier encrypted with it.
void KWWebService::keyAnswered(int32_t status, const std::string& text, const std::string& problem) {
    std::string error = problem;
    if (error.empty() && !success(status)) error = "refused";
    if (error.empty() && readPublicKey(text, error)) {
        appToken_ = encrypt(APP_ID);
        if (!appToken_.empty()) {
            nextState();
            return;
        }
        error = "the application identifier cannot be encrypted";
    }
    log(kTag, "get public key failed", status, error);
    // Only a failed request has a `problem`; a refusal or an unreadable answer goes to `onError`
    // alone. `onError` comes last because a subclass ends its work there.
    if (!problem.empty()) onLoaderIOError(problem);
    onError();
}

void KWWebService::enterAuthenticate() {
    postRequest(serviceAddress(kAuthenticatePath), appToken_, &KWWebService::authenticated);
}

void KWWebService::authenticated(int32_t status, const std::string& text, const std::string& problem) {
    std::string error = problem, id;
    if (error.empty() && !success(status)) error = "refused";
    if (error.empty() && readSessionId(text, id, error)) {
        // The token is the id encrypted with the service's key. Both are stored only once that has
        // worked, so a new id is not kept without its token.
        const std::string token = encrypt(id);
        if (!token.empty()) {
            setSessionID(id);
            setSessionToken(token);
            saveBlob();
            nextState();
            return;
        }
        error = "the session id cannot be encrypted";
    }
    log(kTag, "authentication failed", status, error);
    if (!problem.empty()) onLoaderIOError(problem);
    onError();
}
