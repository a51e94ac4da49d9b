/*
 * Carries requests from send() to their onDone callbacks while the network stack may still be
 * loading on a worker. A request is started on the transport, queued until the load settles, or
 * put on the refused list; poll() collects the load, drains the queue, finishes refusals, advances
 * transfers and then runs callbacks. The worker hands its result over through a future and touches
 * no client state, so the lists need no lock. A load settles once, as a transport or as an error
 * text, and is not retried.
 */
#include "engine/net/http.h"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <cctype>
#include <chrono>
#include <future>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/transport.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The stack module sits in the folder of the libraries, in the build tree and in an install:
// beside the object holding this code, or in ../lib when that object is the program itself
// (the game links the engine's object files).
std::filesystem::path stackModuleFolder() {
  Dl_info here{}, program{};
  if (dladdr(reinterpret_cast<const void*>(&stackModuleFolder), &here) == 0 || !here.dli_fname) return {};
  // The kernel's AT_PHDR entry is an address inside the main program's image, so equal load bases
  // mean that this code is linked into the program.
  const bool inProgram = dladdr(reinterpret_cast<const void*>(getauxval(AT_PHDR)), &program) != 0 &&
                         program.dli_fbase == here.dli_fbase;
  if (!inProgram) return std::filesystem::path(here.dli_fname).parent_path();
  // The program's own name in the loader's table is argv[0]; the kernel's link is absolute.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // The first parent_path drops the program's name, the second its folder: /opt/app/bin/game gives
  // /opt/app/lib.
  return ec ? std::filesystem::path() : exe.parent_path().parent_path() / "lib";
}

// Passed to the module as a plain function pointer, so that its messages end up in this program's
// log.
void toLog(log::Level level, const char* text, size_t size) { log::write(level, std::string_view(text, size)); }

// What the worker hands back: either transport is set or error is non-empty.
struct Loaded {
  std::unique_ptr<HttpTransport> transport;
  std::string error;  // why there is none
  Clock::time_point began, ended;
};

// Runs on the loader's worker. The module is never closed: its code backs the transport, and
// the TLS libraries under it do not unload cleanly.
Loaded loadStack(const std::filesystem::path& module) {
  Loaded out;
  out.began = Clock::now();
  auto fail = [&](const std::string& why) {
    out.error = "cannot load " + module.string() + ": " + why;
    out.ended = Clock::now();
    return std::move(out);
  };
  // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, instead of at a first
  // call in mid-transfer. RTLD_LOCAL keeps the module's symbols out of later lookups by other
  // libraries.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return fail(dlerror());
  auto create = reinterpret_cast<HttpTransportCreate>(dlsym(handle, kHttpTransportEntry));
  if (!create) return fail(dlerror());
  char why[256] = {};
  // The entry point checks the ABI number and returns null with its reason written into `why`.
  out.transport.reset(create(kHttpTransportAbi, &toLog, why, sizeof why));
  if (!out.transport) return fail(why);
  out.ended = Clock::now();
  return out;
}

bool isWebAddress(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

std::string urlEscape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes above 127 give valid indexes into hex: 0xE9 splits into 14 and 9 and
  // becomes %E9. A space becomes %20, not "+".
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string encodeForm(const std::vector<FormField>& fields) {
  std::string out;
  for (const auto& f : fields) {
    // After one field `out` holds at least "=", so the separator is right even when names and
    // values are empty.
    if (!out.empty()) out += '&';
    out += urlEscape(f.name);
    out += '=';
    out += urlEscape(f.value);
  }
  return out;
}

struct HttpClient::Impl {
  struct Queued {
    HttpRequest request;
    HttpHandle reply;
    Clock::time_point since;
  };

  std::filesystem::path module;
  std::future<Loaded> loading;
  std::unique_ptr<HttpTransport> transport;
  std::string unavailable;  // set once the stack failed to load
  std::vector<Queued> queued;  // sent before the stack was ready
  // Requests that cannot start, with the reason; finished at the next poll.
  std::vector<std::pair<HttpHandle, std::string>> refused;

  bool settled() const { return transport || !unavailable.empty(); }

  void beginLoading() {
    if (settled() || loading.valid()) return;
    // The path is copied into the task, which then needs nothing from Impl. A future from
    // std::async blocks in its destructor, so destroying the client during a load waits for the
    // worker.
    loading = std::async(std::launch::async, [path = module] { return loadStack(path); });
  }

  // Takes the loader's result once it is there (at once with `block`).
  void collect(bool block) {
    if (settled() || !loading.valid()) return;
    if (!block && loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // get() leaves the future invalid, so the result is taken once.
    Loaded loaded = loading.get();
    if (loaded.transport) {
      transport = std::move(loaded.transport);
      log::debug("http: network stack ready after ", msBetween(loaded.began, loaded.ended), " ms",
                 queued.empty() ? std::string() : log::concat(", the first request waited ",
                                                              msBetween(queued.front().since, Clock::now()), " ms"));
    } else {
      unavailable = "the network stack is unavailable (" + loaded.error + ")";
      log::error("http: ", loaded.error);
    }
    // Runs after a failed load too: start() then moves each waiting request to the refused list
    // with the reason.
    for (auto& q : queued) start(std::move(q.request), std::move(q.reply));
    queued.clear();
  }

  void start(HttpRequest request, HttpHandle reply) {
    // The transport gets a copy of the handle, because a refusal still needs it on the next line.
    std::string refusal = transport ? transport->start(std::move(request), reply) : unavailable;
    if (!refusal.empty()) refused.emplace_back(std::move(reply), std::move(refusal));
  }
};

HttpClient::HttpClient(std::filesystem::path stackModule) : impl_(std::make_unique<Impl>()) {
  impl_->module = stackModule.empty() ? defaultStackModule() : std::move(stackModule);
}

HttpClient::HttpClient(Engine& engine, std::filesystem::path stackModule) : HttpClient(std::move(stackModule)) {
  engine_ = &engine;
  hook_ = engine.addHook(Stage::Completions, [this](Engine&) { poll(); });
  engine.provide<HttpClient>(this);
}

HttpClient::~HttpClient() {
  if (engine_) {
    engine_->removeHook(hook_);
    // Withdraws the service only if it is still this client; another one may have been provided
    // since.
    if (engine_->service<HttpClient>() == this) engine_->provide<HttpClient>(nullptr);
  }
}

std::filesystem::path HttpClient::defaultStackModule() { return stackModuleFolder() / "libwardrobe_net_stack.so"; }

void HttpClient::prepare() { impl_->beginLoading(); }

Status HttpClient::loadNow() {
  impl_->beginLoading();
  // Blocks until the worker is done, and also starts or refuses whatever was queued.
  impl_->collect(true);
  if (!impl_->unavailable.empty()) return Error{impl_->unavailable};
  return {};
}

HttpHandle HttpClient::send(HttpRequest request) {
  auto reply = std::make_shared<HttpReply>();
  if (!isWebAddress(request.url)) {
    // Finishing is left to poll(), which gives the caller time to set onDone on the returned
    // handle.
    impl_->refused.emplace_back(reply, "refused address (only http and https): " + request.url);
    return reply;
  }
  if (request.method == HttpRequest::Method::Post && request.multipart.empty()) {
    // The transport sends bytes: a form (or nothing at all) becomes its url-encoded body here.
    if (!request.form.empty() || request.body.empty()) {
      request.body = encodeForm(request.form);
      request.contentType = "application/x-www-form-urlencoded";
      request.form.clear();
    } else if (request.contentType.empty()) {
      request.contentType = "application/octet-stream";
    }
  }
  // Picks up a load that has just finished, so requests queued earlier start ahead of this one.
  impl_->collect(false);
  if (impl_->settled()) {
    impl_->start(std::move(request), reply);
  } else {
    impl_->beginLoading();
    impl_->queued.push_back({std::move(request), reply, Clock::now()});
  }
  return reply;
}

void HttpClient::cancel(const HttpHandle& reply) {
  if (impl_->transport && impl_->transport->cancel(reply)) return;
  std::erase_if(impl_->queued, [&](const auto& q) { return q.reply == reply; });
  std::erase_if(impl_->refused, [&](const auto& r) { return r.first == reply; });
}

void HttpClient::poll() {
  // Comes first so that requests refused while the queue drains still finish in this poll.
  impl_->collect(false);
  std::vector<HttpHandle> finished;
  for (auto& [reply, why] : impl_->refused) {
    reply->outcome = HttpReply::Outcome::Transport;
    reply->error = why;
    reply->done = true;
    log::debug("http: ", why);
    finished.push_back(reply);
  }
  // Cleared before the callbacks, whose own send() calls may add refusals; those wait for the next
  // poll.
  impl_->refused.clear();
  if (impl_->transport) impl_->transport->perform(finished);
  // Callbacks last: they may start new requests.
  for (auto& reply : finished)
    if (reply->onDone) reply->onDone(*reply);
}

void HttpClient::wait(int timeoutMs) {
  if (impl_->transport) {
    impl_->transport->wait(timeoutMs);
  } else if (impl_->loading.valid()) {
    // Wakes early when the load ends; the poll below then starts the queued requests.
    impl_->loading.wait_for(std::chrono::milliseconds(timeoutMs));
  }
  poll();
}

int HttpClient::running() const {
  size_t transfers = impl_->transport ? impl_->transport->running() : 0;
  // Queued and refused requests count as well, so a loop that waits until this is 0 does not stop
  // before they are finished.
  return static_cast<int>(transfers + impl_->queued.size() + impl_->refused.size());
}

}  // namespace engine
