// Frames and typed objects on the wire: what survives a round trip, and every way a frame is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/net/ServerConfig.h"
#include "platform/net/WireFrame.h"

using nlohmann::ordered_json;
using zvp::FrameDirection;
using zvp::FrameKind;
using zvp::ServerObject;
using zvp::ServerType;
using zvp::WireFrame;

namespace {
// Packs JSON directly, past WireFrame::encode, so that the refusal cases can hold frames the
// encoder has no call for: a missing body, a kind given as text, fields of the wrong type.
zvp::Bytes pack(const ordered_json& j) {
    zvp::Bytes b;
    ordered_json::to_msgpack(j, b);
    return b;
}

ServerObject extension(const ServerObject& params) {
    ServerObject b;
    b.putText("cmd", "broadcast").putObject("params", params);
    return b;
}

// Encodes params inside an extension body and decodes the bytes as a server would. A refusal gives
// nullopt with the reason in error. The last dereference has no check of its own: it counts on
// decode refusing an extension without params, which the "missing field" case below pins.
std::optional<ServerObject> roundTrip(const ServerObject& params, std::string& error) {
    const zvp::Bytes bytes = WireFrame::encode(FrameKind::Extension, extension(params));
    auto f = WireFrame::decode(bytes, FrameDirection::ToServer, error);
    if (!f) return std::nullopt;
    return *f->body.getObject("params");
}
}  // namespace

TEST(WireFrame, EveryFieldTypeComesBackAsItWent) {
    // The class must be registered before the round trip, because decode refuses a $class name it
    // doesn't know, as the "unknown class" case shows.
    ServerObject::registerClass("PlayerSlot");
    ServerObject seat("PlayerSlot");
    seat.putText("slotStatus", "player").putInt("slotIndex", 2);
    ServerObject nested;
    nested.putText("name", "Привет").putFloat("cash", 0.25);
    ServerObject p;
    // The values sit where a careless encoding would lose something. 3000.0 has no fraction and
    // could slip into an int. 123456789.25 needs a double: at that size 32-bit floats are 8 apart,
    // so the .25 would vanish. The int32 minimum has no positive counterpart, and the Cyrillic
    // name takes more bytes than it has letters.
    p.putText("commandType", "applyRoll")
        .putInt("rollValue", 7)
        .putInt("min", std::numeric_limits<int32_t>::min())
        .putFloat("whole", 3000.0)
        .putFloat("fraction", 1234.5678)
        .putFloat("big", 123456789.25)
        .putBool("dreamWin", false)
        .putIntArray("gameIds", {1, -2, 3})
        .putObject("record", nested)
        .putObjectArray("seats", {seat, seat})
        .putObject("seat", seat);
    std::string error;
    auto back = roundTrip(p, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, p);
    // Types stay apart: a whole real is no int, an int no real, a flag no number.
    EXPECT_EQ(back->typeOf("whole"), ServerType::Float);
    EXPECT_EQ(back->typeOf("rollValue"), ServerType::Int);
    // A getter asked for the other number type gives nothing instead of converting, so callers
    // must read a field by the type it was written with.
    EXPECT_FALSE(back->getInt("whole"));
    EXPECT_FALSE(back->getFloat("rollValue"));
    EXPECT_DOUBLE_EQ(*back->getFloat("fraction"), 1234.5678);
    EXPECT_DOUBLE_EQ(*back->getFloat("big"), 123456789.25);
    EXPECT_EQ(back->getObject("seat")->className(), "PlayerSlot");
    // Field order survives too: the first key put is still the first one after decoding.
    EXPECT_EQ(back->keys().front(), "commandType");
}

// An empty MessagePack array carries no hint of its element type, so the reader can't tell an int
// array from an object array. The test therefore reads the two fields with their getters swapped:
// gameIds went in as ints and must come out as an empty object array as well.
TEST(WireFrame, EmptyArraysReadAsEitherKind) {
    ServerObject p;
    p.putIntArray("gameIds", {}).putObjectArray("playerArray", {});
    std::string error;
    auto back = roundTrip(p, error);
    ASSERT_TRUE(back) << error;
    ASSERT_TRUE(back->getIntArray("playerArray"));
    ASSERT_TRUE(back->getObjectArray("gameIds"));
    EXPECT_TRUE(back->getObjectArray("playerArray")->empty());
}

TEST(WireFrame, RefusedFramesSayWhy) {
    ServerObject::registerClass("PlayerSlot");
    // Takes the kind as a plain int, so a number outside FrameKind, such as 55, can be framed as
    // well.
    auto frame = [](int kind, ordered_json body) { return ordered_json{{"t", kind}, {"b", std::move(body)}}; };
    const ordered_json ext = {{"cmd", "broadcast"}, {"params", ordered_json::object()}};
    ordered_json deep = ordered_json::object();
    // Each pass wraps the previous object in another, so the result is 40 levels deep: past what
    // decode accepts, yet small enough that no size rule can be the one that refuses it.
    for (int i = 0; i < 40; ++i) deep = ordered_json{{"k", deep}};
    struct Case {
        const char* what;
        zvp::Bytes bytes;
        FrameDirection dir;
        const char* reason;
    };
    // Each row is meant to break one rule while the rest of the frame stays valid, so that its
    // reason can't come from another check. 4294967296 is 2^32, which would become 0 if it were
    // cut to 32 bits before the range check. The "wrong way" row is a body that is good towards
    // the server and fails by direction alone.
    const std::vector<Case> cases = {
        {"no bytes", {}, FrameDirection::ToServer, "empty frame"},
        {"not MessagePack", {0xc1, 0x00, 0x13}, FrameDirection::ToServer, "no MessagePack"},
        {"truncated", {0x82, 0xa1, 't'}, FrameDirection::ToServer, "no MessagePack"},
        {"an array", pack(ordered_json::array({1, 2})), FrameDirection::ToServer, "not {t, b}"},
        {"no body", pack(ordered_json{{"t", 7}}), FrameDirection::ToServer, "not {t, b}"},
        {"kind as text", pack(ordered_json{{"t", "7"}, {"b", ext}}), FrameDirection::ToServer, "not a number"},
        {"unknown kind", pack(frame(55, ext)), FrameDirection::ToServer, "unknown frame kind 55"},
        {"wrong way", pack(frame(7, ext)), FrameDirection::ToClient, "goes the other way"},
        {"missing field", pack(frame(7, {{"cmd", "broadcast"}})), FrameDirection::ToServer, "needs params"},
        {"wrong type", pack(frame(7, {{"cmd", 3}, {"params", ordered_json::object()}})), FrameDirection::ToServer,
         "needs cmd as text"},
        {"extra field", pack(frame(7, {{"cmd", "x"}, {"params", ordered_json::object()}, {"more", 1}})),
         FrameDirection::ToServer, "beyond its table"},
        {"int too big", pack(frame(5, {{"roomId", 4294967296LL}})), FrameDirection::ToServer, "out of range"},
        {"unknown class", pack(frame(7, {{"cmd", "x"}, {"params", {{"s", {{"$class", "Evil"}}}}}})),
         FrameDirection::ToServer, "unknown class Evil"},
        {"reserved key", pack(frame(7, {{"cmd", "x"}, {"params", {{"$eval", 1}}}})), FrameDirection::ToServer,
         "reserved key"},
        {"mixed array", pack(frame(7, {{"cmd", "x"}, {"params", {{"a", {1, "two"}}}}})), FrameDirection::ToServer,
         "int array"},
        {"null value", pack(frame(7, {{"cmd", "x"}, {"params", {{"a", nullptr}}}})), FrameDirection::ToServer,
         "no field type"},
        {"not finite", pack(frame(7, {{"cmd", "x"}, {"params", {{"a", std::nan("")}}}})), FrameDirection::ToServer,
         "not finite"},
        {"nested too deeply", pack(frame(7, {{"cmd", "x"}, {"params", deep}})), FrameDirection::ToServer,
         "too deeply"},
        {"too big", zvp::Bytes(WireFrame::kMaxFrameBytes + 1, 0x90), FrameDirection::ToServer, "too big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(WireFrame::decode(c.bytes, c.dir, error));
        // Being refused is not enough: the reason must match too, or a frame turned away by an
        // earlier check would hide that its own check no longer works.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(WireFrame, DeepNestingIsRefusedWithoutRecursingIntoIt) {
    // Sixty thousand nested arrays: a reader that followed them would run off its stack.
    zvp::Bytes bytes = {0x82, 0xa1, 't', 0x07, 0xa1, 'b'};
    // Each 0x91 opens an array of one element, and the 0x01 after them fills the innermost. The
    // frame is therefore complete, and its depth is the fault left to report, not a missing end.
    bytes.insert(bytes.end(), 60000, 0x91);
    bytes.push_back(0x01);
    std::string error;
    EXPECT_FALSE(WireFrame::decode(bytes, FrameDirection::ToServer, error));
    EXPECT_NE(error.find("too deeply"), std::string::npos) << error;
}

TEST(WireFrame, TunnelBodiesSplitIntoTheirFrames) {
    const zvp::Bytes a = WireFrame::encode(FrameKind::Logout, ServerObject());
    ServerObject t;
    t.putText("text", "hello");
    const zvp::Bytes b = WireFrame::encode(FrameKind::PublicMessage, t);
    zvp::Bytes body;
    WireFrame::appendTunnel(body, a);
    WireFrame::appendTunnel(body, b);
    // The spans point into the tunnel body and own no bytes, so body has to stay alive and
    // unchanged while frames is read.
    std::vector<std::span<const uint8_t>> frames;
    ASSERT_TRUE(WireFrame::splitTunnel(body, frames));
    ASSERT_EQ(frames.size(), 2u);
    std::string error;
    // Decoding the second frame proves the split fell in the right place: a boundary off by one
    // byte would leave it with a damaged start.
    auto f = WireFrame::decode(frames[1], FrameDirection::ToServer, error);
    ASSERT_TRUE(f) << error;
    EXPECT_EQ(*f->body.getText("text"), "hello");

    // kept is the number of frames that splitTunnel has already handed out when it reports
    // failure. Whole frames ahead of the fault stay in the list, so a caller must look at the
    // result and not just at the count.
    struct Case {
        const char* what;
        zvp::Bytes body;
        size_t kept;
    };
    zvp::Bytes overlong = body;
    // The four length bytes, high byte first, promise 0x1000 = 4096 bytes, but a single byte
    // follows. The two good frames in front are still delivered, hence 2.
    overlong.insert(overlong.end(), {0x00, 0x00, 0x10, 0x00, 0x01});
    zvp::Bytes huge = {0x00, 0x10, 0x00, 0x01};
    // The length says 0x100001 = 1048577, one byte over 1 MiB, and that many bytes really follow.
    // With nothing missing, the size itself must be what is refused.
    huge.resize(huge.size() + 0x100001, 0);
    for (const Case& c : {Case{"length past the end", overlong, 2}, Case{"short length", {0x00, 0x01}, 0},
                          Case{"frame too big", huge, 0}}) {
        SCOPED_TRACE(c.what);
        frames.clear();
        EXPECT_FALSE(WireFrame::splitTunnel(c.body, frames));
        EXPECT_EQ(frames.size(), c.kept);
    }
}

TEST(ServerConfig, ReadsEveryKeyAndRefusesBadValues) {
    std::string error;
    // Keys the file may lack keep their defaults; keys of other versions are no fault.
    auto c = zvp::ServerConfig::parse(
        "<GameServerConfig><ip>games.example</ip><tls>true</tls><tlsCaFile>ca.pem</tlsCaFile>"
        "<useHttpTunnel>0</useHttpTunnel><future>x</future></GameServerConfig>",
        error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->ip, "games.example");
    EXPECT_TRUE(c->tls);
    EXPECT_EQ(c->tlsCaFile, "ca.pem");
    EXPECT_FALSE(c->useHttpTunnel);
    // Neither the port nor the polling rate is in the text above, so 5151 and 500 are the
    // defaults. The flags show that both true and 0 are accepted spellings.
    EXPECT_EQ(c->port, 5151);
    EXPECT_EQ(c->httpTunnelPollingRate, 500);

    struct Case {
        const char* xml;
        const char* reason;
    };
    // 70000 is beyond the largest port, 65535. 51x begins with digits, so a parser that stops at
    // the first odd character would take it as 51. A polling rate of 1 is a proper number and
    // still refused.
    for (const Case& bad : {Case{"<GameServerConfig><port>70000</port></GameServerConfig>", "port"},
                            Case{"<GameServerConfig><port>51x</port></GameServerConfig>", "port"},
                            Case{"<GameServerConfig><debug>maybe</debug></GameServerConfig>", "debug"},
                            Case{"<GameServerConfig><httpTunnelPollingRate>1</httpTunnelPollingRate></GameServerConfig>",
                                 "httpTunnelPollingRate"},
                            Case{"<Other/>", "no GameServerConfig"}, Case{"<GameServerConfig>", "not XML"}}) {
        SCOPED_TRACE(bad.xml);
        // error is shared with the earlier parse and the other rows. Clearing it keeps an old text
        // from satisfying the search below.
        error.clear();
        EXPECT_FALSE(zvp::ServerConfig::parse(bad.xml, error));
        EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    }
}

TEST(ServerConfig, TheShippedFileNamesTheLoopbackServer) {
    std::string error;
    // Reads the real settings file, whose path the build supplies as ZV_SHIPPED_CONFIG. A change
    // to the values in that file has to be made here as well.
    auto c = zvp::ServerConfig::load(ZV_SHIPPED_CONFIG, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->ip, "127.0.0.1");
    EXPECT_EQ(c->port, 5151);
    EXPECT_EQ(c->zone, "Zelvane");
    EXPECT_FALSE(c->debug);
    EXPECT_EQ(c->httpPort, 8080);
    EXPECT_TRUE(c->useHttpTunnel);
    EXPECT_EQ(c->httpTunnelPollingRate, 500);
    EXPECT_FALSE(c->tls);
}
