#pragma once
// The registry of console commands: a typed line is split into a name and tokens, the tokens are
// converted to the command's declared parameter types, and the command's handler gives the reply.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zelvane/core/Value.h"

enum class zvParamType { Text, Int, Real };

class zvCommand {
public:
    /// Gets the argument record and gives the reply (empty for none).
    using Handler = std::function<std::string(const zv::Record& args)>;

    zvCommand(std::string name, Handler handler) : _command(std::move(name)), _function(std::move(handler)) {}

    /// Appends a declared positional parameter. A secret one (an access code) is masked wherever
    /// the typed line is shown or kept.
    zvCommand& addParameter(const std::string& name, zvParamType type, bool secret = false);
    zvCommand& addMan(const std::string& text);
    /// Runs the handler on the rest of the line.
    std::string perform(const std::string& rest) const;
    /// Logs the man lines, one line each.
    void man() const;
    /// The argument record of the rest of a line.
    zv::Record breakUpParams(const std::string& rest) const;

    const std::string& name() const { return _command; }
    size_t parameterCount() const { return _params.size(); }
    bool isSecret(size_t k) const { return k < _secret.size() && _secret[k]; }
    const std::vector<std::string>& manLines() const { return _man; }

private:
    std::string _command;
    Handler _function;
    std::vector<std::string> _params;
    std::vector<zvParamType> _paramTypes;
    std::vector<bool> _secret;
    std::vector<std::string> _man;
};

class zvCommandManager {
public:
    static zvCommandManager& GetInstance();
    static void DeleteInstance();

    static zvCommand& add(const std::string& name, zvCommand::Handler handler);
    zvCommand& newCommand(const std::string& name, zvCommand::Handler handler);
    bool hasCommand(const std::string& name) const;
    /// Runs one typed line and gives the reply.
    std::string performCommand(const std::string& line);
    /// Logs every command name that begins with the prefix, then a rule; gives the prefix.
    std::string tabComplete(const std::string& prefix) const;
    /// The line with the tokens of secret parameters replaced by asterisks, the rest as typed.
    std::string maskSecrets(const std::string& line) const;

    /// The tokeniser: pieces between runs of separators (tab, newline, blank, "(", ")", ","); a
    /// separator at either end gives an empty piece there.
    static std::vector<std::string> split(const std::string& line);
    /// A token read as a number: decimal with sign, fraction and exponent, or hexadecimal after
    /// "0x"; NaN when it is no number.
    static double readNumber(const std::string& token);
    /// The 32-bit form of a token: cut toward zero and wrapped; 0 when it is no number.
    static int32_t readInt(const std::string& token);

private:
    zvCommandManager();
    void registerCommand(std::unique_ptr<zvCommand> c);
    std::map<std::string, std::unique_ptr<zvCommand>> commands_;  // sorted by character codes
};
