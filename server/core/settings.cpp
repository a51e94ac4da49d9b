/*
 * Turns the environment and the command line into one Settings value, driven by a single table.
 * Each row pairs a flag with its help text and a setter that checks and stores the value, and both
 * the environment name and the help output are derived from the row. parseSettings() starts from
 * the defaults, applies the environment, then the flags, so a later source overwrites an earlier
 * one. The first bad value ends the parse with an error.
 */
#include "server/core/settings.h"

#include <cstdlib>
#include <functional>
#include <sstream>

#include "server/api/fields.h"

namespace server {
namespace {

// `set` gets the raw text and returns false to reject it, which the parser reports as a bad value.
struct Option {
  const char* flag;  // without "--"; the environment name is WARDROBE_ + upper case
  const char* help;
  std::function<bool(Settings&, const std::string&)> set;
};

// `min` itself is accepted: 0 passes for keep-alive (min 0) but not for pass-ttl (min 1). On
// failure the field keeps its earlier value.
bool setInt(int64_t& field, const std::string& v, int64_t min) {
  auto n = parseInteger(v);
  if (!n || *n < min) return false;
  field = *n;
  return true;
}

// Built on the first call and kept for the life of the program, so pointers to its rows stay
// valid. A new setting needs a field in Settings and a row here; parsing and help pick it up from
// the table.
const std::vector<Option>& options() {
  static const std::vector<Option> table = {
      {"listen", "HOST:PORT to listen on (port 0 picks a free one)",
       [](Settings& s, const std::string& v) { s.listen = v; return !v.empty(); }},
      {"db", "database URL: sqlite:PATH or postgresql://...",
       [](Settings& s, const std::string& v) { s.db = v; return !v.empty(); }},
      {"content", "folder with the content packs (DIR/okigae/...)",
       [](Settings& s, const std::string& v) { s.content = v; return true; }},
      {"tls-cert", "PEM certificate; with --tls-key the server speaks HTTPS",
       [](Settings& s, const std::string& v) { s.tlsCert = v; return true; }},
      {"tls-key", "PEM private key",
       [](Settings& s, const std::string& v) { s.tlsKey = v; return true; }},
      {"pass-ttl", "seconds a one-time pass stays valid (3600)",
       [](Settings& s, const std::string& v) { return setInt(s.passTtl, v, 1); }},
      {"app", "the game number the shop service accepts as \"app\" (17)",
       [](Settings& s, const std::string& v) { return setInt(s.app, v, 0); }},
      {"game-version", "the game version \"Version\" answers (1)",
       [](Settings& s, const std::string& v) { return setInt(s.gameVersion, v, 0); }},
      {"threads", "worker threads running whole requests (128); open connections hold none",
       [](Settings& s, const std::string& v) { return setInt(s.threads, v, 1); }},
      {"db-sessions", "database connections shared by the workers (32)",
       [](Settings& s, const std::string& v) { return setInt(s.dbSessions, v, 1); }},
      {"max-body", "request body limit in bytes (262144)",
       [](Settings& s, const std::string& v) { return setInt(s.maxBody, v, 1024); }},
      {"max-header-bytes", "bytes of a request line and headers together, else 431 (16384)",
       [](Settings& s, const std::string& v) { return setInt(s.maxHeaderBytes, v, 1024); }},
      {"max-headers", "headers of a request, else 431 (64)",
       [](Settings& s, const std::string& v) { return setInt(s.maxHeaders, v, 8); }},
      {"max-connections-per-address",
       "connections served at once for one client address, 0 for no cap (32)",
       [](Settings& s, const std::string& v) { return setInt(s.maxConnectionsPerAddress, v, 0); }},
      {"max-connections",
       "open connections over all clients (10000); past it the longest idle one is closed, "
       "and with none idle a new one gets 503",
       [](Settings& s, const std::string& v) { return setInt(s.maxConnections, v, 16); }},
      {"max-request-memory",
       "bytes held for requests still being read, over all connections (268435456); the "
       "connection whose read goes past it gets 503",
       [](Settings& s, const std::string& v) { return setInt(s.maxRequestMemory, v, 65536); }},
      {"keep-alive", "seconds an idle keep-alive connection is kept (30)",
       [](Settings& s, const std::string& v) { return setInt(s.keepAlive, v, 0); }},
      {"keep-alive-requests", "requests served on one connection (100000)",
       [](Settings& s, const std::string& v) { return setInt(s.keepAliveRequests, v, 1); }},
      {"read-timeout", "seconds in all a client may take to send a request's head (5)",
       [](Settings& s, const std::string& v) { return setInt(s.readTimeout, v, 1); }},
      {"body-timeout", "seconds in all a client may take to send a request's body (30)",
       [](Settings& s, const std::string& v) { return setInt(s.bodyTimeout, v, 1); }},
      {"rate-window", "seconds of one rate-limit window (60)",
       [](Settings& s, const std::string& v) { return setInt(s.rateWindow, v, 1); }},
      {"limit-create", "CreateUser calls per address per window, 0 for no limit (10)",
       [](Settings& s, const std::string& v) { return setInt(s.limitCreate, v, 0); }},
      {"limit-login", "wrong Login passwords per address per window, 0 for no limit (60)",
       [](Settings& s, const std::string& v) { return setInt(s.limitLogin, v, 0); }},
      {"login-delay-after",
       "wrong logins of one account before waits of 1, 2, 4 ... s for the addresses that "
       "sent them, 0 for none (5)",
       [](Settings& s, const std::string& v) { return setInt(s.loginDelayAfter, v, 0); }},
      {"limit-code", "Code calls per address and per account per window (30)",
       [](Settings& s, const std::string& v) { return setInt(s.limitCode, v, 0); }},
      {"trusted-proxy", "address of a proxy whose X-Forwarded-For names the client",
       [](Settings& s, const std::string& v) { s.trustedProxy = v; return true; }},
      {"log-requests", "1 to log every request, 0 not to (1)",
       [](Settings& s, const std::string& v) {
         // Just these two spellings pass; a word such as "true" is refused, not read as 0.
         if (v != "0" && v != "1") return false;
         s.logRequests = v == "1";
         return true;
       }},
      {"log-format", "request log lines as text or json, one object per line (text)",
       [](Settings& s, const std::string& v) {
         if (v != "text" && v != "json") return false;
         s.logJson = v == "json";
         return true;
       }},
      {"metrics-allow", "comma-separated peer addresses that may read /metrics",
       [](Settings& s, const std::string& v) { s.metricsAllow = v; return true; }},
      {"metrics-token",
       "a bearer token that may read /metrics from anywhere (better given in the environment)",
       [](Settings& s, const std::string& v) { s.metricsToken = v; return true; }},
  };
  return table;
}

// Dashes become underscores and letters upper case: "pass-ttl" gives WARDROBE_PASS_TTL.
std::string envName(const char* flag) {
  std::string out = "WARDROBE_";
  for (const char* p = flag; *p; ++p) out += *p == '-' ? '_' : static_cast<char>(std::toupper(*p));
  return out;
}

}  // namespace

// `rest` is appended to, in the order given, and may already hold arguments when a later one
// causes an error.
engine::Result<Settings> parseSettings(const std::vector<std::string>& args,
                                       std::vector<std::string>& rest) {
  Settings s;
  for (const Option& o : options()) {
    // A variable that is set but empty still reaches the setter: an empty WARDROBE_DB is an error,
    // while an empty WARDROBE_CONTENT is stored. A bad value here fails the parse even if a flag
    // would have replaced it.
    if (const char* v = std::getenv(envName(o.flag).c_str())) {
      if (!o.set(s, v)) return engine::Error{"bad value in " + envName(o.flag)};
    }
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Anything without two leading dashes goes to the subcommand, "-h" included. "--help" is let
    // through by name because the table has no row for it and it would end as an unknown option.
    if (a.rfind("--", 0) != 0 || a == "--help") {
      rest.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    bool inline_ = false;
    // Splits at the first "=", so the value may contain more of them: "--content=a=b" sets content
    // to "a=b".
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      // An empty value alone can't show whether one was given: "--tls-cert=" sets an empty path,
      // while "--tls-cert" takes the next argument.
      inline_ = true;
    }
    const Option* found = nullptr;
    for (const Option& o : options()) {
      if (name == o.flag) found = &o;
    }
    if (!found) return engine::Error{"unknown option --" + name};
    if (!inline_) {
      if (i + 1 >= args.size()) return engine::Error{"--" + name + " needs a value"};
      // Advancing `i` here keeps the loop from handling the value again as an argument of its own.
      value = args[++i];
    }
    // A flag given twice is applied twice, so the last one counts.
    if (!found->set(s, value)) return engine::Error{"bad value for --" + name + ": " + value};
  }
  // Checked after both sources are read, so the certificate may come from the environment and the
  // key from a flag. Both empty is fine and means no TLS files.
  if (s.tlsCert.empty() != s.tlsKey.empty()) {
    return engine::Error{"--tls-cert and --tls-key go together"};
  }
  return s;
}

std::string settingsHelp() {
  std::ostringstream out;
  for (const Option& o : options()) {
    // Help texts start at column 26: "  --db V" has 8 characters and gets 18 spaces. Longer flags,
    // such as max-connections-per-address with 33, get a single space, which also keeps the
    // unsigned subtraction from wrapping.
    std::string flag = std::string("  --") + o.flag + " V";
    out << flag << std::string(flag.size() < 26 ? 26 - flag.size() : 1, ' ') << o.help
        << " [" << envName(o.flag) << "]\n";
  }
  return out.str();
}

}  // namespace server
