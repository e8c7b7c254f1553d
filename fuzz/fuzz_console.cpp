// Lines typed at the console: the tokeniser, the conversion of tokens to typed parameters, the
// masking of secret ones and the escaping of what gets logged must take any line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/debug/zvLog.h"

namespace {
void registerCommands() {
    zvLog::setTrace(false);
    auto echo = [](const zv::Record& a) { return std::to_string(a.size()); };
    zvCommandManager::add("fz", echo)
        .addParameter("text", zvParamType::Text)
        .addParameter("int", zvParamType::Int)
        .addParameter("real", zvParamType::Real)
        .addParameter("code", zvParamType::Text, true);
    zvCommandManager::add("plain", echo);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (registerCommands(), true);
    (void)ready;
    const std::string line(reinterpret_cast<const char*>(data), size);
    zvCommandManager& m = zvCommandManager::GetInstance();
    const std::string reply = m.performCommand(line);
    (void)m.maskSecrets(line);
    for (const std::string& prefixed : {"fz " + line, "plain " + line, "man " + line}) (void)m.performCommand(prefixed);
    const std::string escaped = zvLog::escapeControls(line + reply);
    for (char c : escaped)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) std::abort();
    zvLog::addLine(reply);
    // The kept log grows with every run: keep the fuzzer's memory flat.
    if (zvLog::lineCount() > 10000) zvLog::reset();
    return 0;
}
