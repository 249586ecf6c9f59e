// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/linkcheck/link_checker.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/linkcheck/link_target.h"

namespace mevro {

namespace {

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// libcurl is opened when the first check starts, not with the program: it brings some
// thirty libraries (TLS, Kerberos, LDAP, ...) whose loading would otherwise be paid by
// every start of the window and of every command line run. Only the calls below are used.
struct Curl {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_cleanup) multi_cleanup;
};

// How many different hosts must fail without any host of the run having answered before
// the check decides there is no network: fewer when the run has fewer hosts, and never
// one host alone (that host is unreachable, not the network).
constexpr std::size_t kNoNetworkHosts = 8;

constexpr const char* kCurlLibrary = "libcurl.so.4";

struct LoadedCurl {
  Curl api{};
  std::string problem;  // empty once loaded
};

template <typename F>
void bind(void* library, const char* name, F& function, std::string& problem) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (!function && problem.empty()) problem = std::string(kCurlLibrary) + " has no " + name;
}

const LoadedCurl& loadedCurl() {
  static const LoadedCurl loaded = [] {
    LoadedCurl l;
    // Kept open for the rest of the process: handles may live on in a stopped check.
    void* library = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      l.problem = why ? why : kCurlLibrary;
      return l;
    }
    Curl& c = l.api;
    bind(library, "curl_global_init", c.global_init, l.problem);
    bind(library, "curl_easy_init", c.easy_init, l.problem);
    bind(library, "curl_easy_setopt", c.easy_setopt, l.problem);
    bind(library, "curl_easy_getinfo", c.easy_getinfo, l.problem);
    bind(library, "curl_easy_reset", c.easy_reset, l.problem);
    bind(library, "curl_easy_cleanup", c.easy_cleanup, l.problem);
    bind(library, "curl_multi_init", c.multi_init, l.problem);
    bind(library, "curl_multi_setopt", c.multi_setopt, l.problem);
    bind(library, "curl_multi_add_handle", c.multi_add_handle, l.problem);
    bind(library, "curl_multi_remove_handle", c.multi_remove_handle, l.problem);
    bind(library, "curl_multi_perform", c.multi_perform, l.problem);
    bind(library, "curl_multi_poll", c.multi_poll, l.problem);
    bind(library, "curl_multi_wakeup", c.multi_wakeup, l.problem);
    bind(library, "curl_multi_info_read", c.multi_info_read, l.problem);
    bind(library, "curl_multi_cleanup", c.multi_cleanup, l.problem);
    if (l.problem.empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      l.problem = std::string(kCurlLibrary) + " could not be initialised";
    return l;
  }();
  return loaded;
}

const Curl& curl() {
  const LoadedCurl& loaded = loadedCurl();
  if (!loaded.problem.empty()) throw std::runtime_error(*linkCheckUnavailable());
  return loaded.api;
}

// One request at a time on one reused easy handle.
struct Slot {
  CURL* easy = nullptr;
  std::size_t index = 0;
  std::string host;
  std::string url;
  bool busy = false;
  bool usingGet = false;
  bool bodyCut = false;
  std::array<char, CURL_ERROR_SIZE> error{};
};

// The body of a GET is never read: the first byte of it ends the transfer.
std::size_t cutAtBody(char*, std::size_t, std::size_t, void* userdata) {
  static_cast<Slot*>(userdata)->bodyCut = true;
  return 0;
}

std::string asciiAddress(const char* url) { return url ? percentEncodeUnsafe(url) : std::string(); }

class Checker {
 public:
  Checker(const std::vector<std::string>& addresses, const LinkCheckOptions& options, const Work& work,
          const LinkResultSink& sink)
      : addresses_(addresses), options_(options), work_(work), sink_(sink) {
    std::unordered_set<std::string> hosts;
    for (const auto& address : addresses_) {
      const LinkTarget target = linkTarget(address);
      if (target.kind == LinkTarget::Kind::Network) hosts.insert(target.host);
    }
    noNetworkHosts_ = hosts.size() < 2 ? 0 : std::min(hosts.size(), kNoNetworkHosts);
    multi_ = curl_.multi_init();
    const long jobs = static_cast<long>(std::max<std::size_t>(options_.jobs, 1));
    curl_.multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, jobs);
    curl_.multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS,
                       static_cast<long>(std::max<std::size_t>(options_.perHost, 1)));
    slots_.resize(static_cast<std::size_t>(jobs));
  }

  ~Checker() {
    for (auto& slot : slots_) {
      if (!slot.easy) continue;
      if (slot.busy) curl_.multi_remove_handle(multi_, slot.easy);
      curl_.easy_cleanup(slot.easy);
    }
    curl_.multi_cleanup(multi_);
  }

  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  std::size_t run(std::stop_token stop) {
    // A stop request wakes the wait below at once.
    std::stop_callback wake(stop, [this] { curl_.multi_wakeup(multi_); });
    while (!work_.stopRequested() && !noNetwork_) {
      fill();
      if (active_ == 0 && !morePending()) break;
      int running = 0;
      curl_.multi_perform(multi_, &running);
      collect();
      if (active_ > 0 && !work_.stopRequested() && !noNetwork_) curl_.multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // A run that ended on its own stands by its unreachable addresses; a stopped one (and
    // one without network) cannot tell them from a network that is down.
    if (!work_.stopRequested() && !noNetwork_) flushHeld();
    return given_;
  }

  bool noNetwork() const { return noNetwork_; }

 private:
  bool morePending() const { return next_ < addresses_.size() || !ready_.empty(); }

  void finish(std::size_t index, const LinkResult& result) {
    give(index, result);
    ++done_;
    work_.report(done_, addresses_.size());
  }

  void give(std::size_t index, const LinkResult& result) {
    sink_(index, result);
    ++given_;
  }

  void flushHeld() {
    for (const auto& [index, result] : held_) give(index, result);
    held_.clear();
  }

  // A network address is done. Until some host of the run has answered, its unreachable
  // results are held back: when every host fails, the network is down, and those results
  // must not replace what earlier checks found.
  void finishNetwork(std::size_t index, const LinkResult& result, bool hostAnswered, const std::string& host) {
    if (hostAnswered && !reached_) {
      reached_ = true;
      flushHeld();
    }
    if (reached_ || result.state != LinkState::Unreachable) {
      finish(index, result);
      return;
    }
    held_.emplace_back(index, result);
    ++done_;
    work_.report(done_, addresses_.size());
    silentHosts_.insert(host);
    if (noNetworkHosts_ > 0 && silentHosts_.size() >= noNetworkHosts_) {
      noNetwork_ = true;
      held_.clear();
    }
  }

  // Starts requests while slots are free, keeping to the per-host limit: an address
  // whose host is busy waits in that host's queue until one of its requests ends.
  void fill() {
    while (active_ < slots_.size() && !work_.stopRequested()) {
      std::size_t index;
      if (!ready_.empty()) {
        index = ready_.front();
        ready_.pop_front();
      } else if (next_ < addresses_.size()) {
        index = next_++;
      } else {
        return;
      }
      LinkTarget target = linkTarget(addresses_[index]);
      if (target.kind == LinkTarget::Kind::NotChecked) {
        finish(index, LinkResult{LinkState::NotChecked, 0, {}, now()});
        continue;
      }
      if (target.kind == LinkTarget::Kind::File) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(target.path, ec);
        finish(index, LinkResult{exists ? LinkState::Ok : LinkState::Dead, 0, {}, now()});
        continue;
      }
      auto& count = activeByHost_[target.host];
      if (count >= std::max<std::size_t>(options_.perHost, 1)) {
        waitingByHost_[target.host].push_back(index);
        continue;
      }
      ++count;
      start(freeSlot(), index, std::move(target));
    }
  }

  Slot& freeSlot() {
    for (auto& slot : slots_)
      if (!slot.busy) return slot;
    return slots_.front();  // not reached: fill() only asks while a slot is free
  }

  void configure(Slot& slot) {
    CURL* e = slot.easy;
    curl_.easy_reset(e);
    curl_.easy_setopt(e, CURLOPT_URL, slot.url.c_str());
    curl_.easy_setopt(e, CURLOPT_PRIVATE, &slot);
    curl_.easy_setopt(e, CURLOPT_ERRORBUFFER, slot.error.data());
    curl_.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_.easy_setopt(e, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_.easy_setopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_.easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
    curl_.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.timeout.count()));
    if (!options_.extraCaFile.empty()) curl_.easy_setopt(e, CURLOPT_CAINFO, options_.extraCaFile.c_str());
    // No cookie engine: nothing is sent, nothing is kept.
    curl_.easy_setopt(e, CURLOPT_WRITEFUNCTION, cutAtBody);
    curl_.easy_setopt(e, CURLOPT_WRITEDATA, &slot);
    if (slot.usingGet)
      curl_.easy_setopt(e, CURLOPT_HTTPGET, 1L);
    else
      curl_.easy_setopt(e, CURLOPT_NOBODY, 1L);
    slot.bodyCut = false;
    slot.error[0] = '\0';
  }

  void start(Slot& slot, std::size_t index, LinkTarget target) {
    if (!slot.easy) slot.easy = curl_.easy_init();
    slot.index = index;
    slot.host = std::move(target.host);
    slot.url = std::move(target.url);
    slot.usingGet = false;
    slot.busy = true;
    ++active_;
    configure(slot);
    curl_.multi_add_handle(multi_, slot.easy);
  }

  void release(Slot& slot) {
    curl_.multi_remove_handle(multi_, slot.easy);
    slot.busy = false;
    --active_;
    --activeByHost_[slot.host];
    // The next address of this host, if one waits, goes before new ones.
    if (auto it = waitingByHost_.find(slot.host); it != waitingByHost_.end()) {
      ready_.push_back(it->second.front());
      it->second.pop_front();
      if (it->second.empty()) waitingByHost_.erase(it);
    }
  }

  void collect() {
    int left = 0;
    while (CURLMsg* message = curl_.multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Slot* slot = nullptr;
      curl_.easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot);
      if (!slot) continue;
      const int code = static_cast<int>(message->data.result);
      long response = 0;
      long redirects = 0;
      const char* effective = nullptr;
      curl_.easy_getinfo(slot->easy, CURLINFO_RESPONSE_CODE, &response);
      curl_.easy_getinfo(slot->easy, CURLINFO_REDIRECT_COUNT, &redirects);
      curl_.easy_getinfo(slot->easy, CURLINFO_EFFECTIVE_URL, &effective);

      if (!slot->usingGet && headRefused(code, response) && slot->url.rfind("ftp", 0) != 0) {
        // Asked again with GET, in the same slot and within the same host limit.
        curl_.multi_remove_handle(multi_, slot->easy);
        slot->usingGet = true;
        configure(*slot);
        curl_.multi_add_handle(multi_, slot->easy);
        continue;
      }
      // An FTP server's reply codes are not HTTP's: a transfer that worked is an answer.
      if (slot->url.rfind("ftp", 0) == 0 && code == CURLE_OK) response = 0;
      LinkResult result;
      result.state = classifyTransfer(code, response, redirects > 0, slot->bodyCut);
      result.code = response;
      if (redirects > 0) result.finalAddress = asciiAddress(effective);
      result.checkedAt = now();
      const bool answered = hostAnswered(*slot, code);
      const std::size_t index = slot->index;
      const std::string host = slot->host;
      release(*slot);
      finishNetwork(index, result, answered, host);
      if (noNetwork_) return;
    }
  }

  // Whether the transfer met a host at all: anything but a name that does not resolve, a
  // connection that found no route, or a time-out before any connection. A refused or
  // reset connection is a host's answer.
  bool hostAnswered(Slot& slot, int code) {
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_RESOLVE_PROXY: return false;
      case CURLE_COULDNT_CONNECT: {
        long error = 0;
        curl_.easy_getinfo(slot.easy, CURLINFO_OS_ERRNO, &error);
        return error == ECONNREFUSED || error == ECONNRESET;
      }
      case CURLE_OPERATION_TIMEDOUT: {
        curl_off_t connected = 0;
        curl_.easy_getinfo(slot.easy, CURLINFO_CONNECT_TIME_T, &connected);
        return connected > 0;
      }
      default: return true;
    }
  }

  const std::vector<std::string>& addresses_;
  const LinkCheckOptions& options_;
  const Work& work_;
  const LinkResultSink& sink_;
  const Curl& curl_ = curl();
  CURLM* multi_ = nullptr;
  std::vector<Slot> slots_;
  std::size_t next_ = 0;
  std::size_t active_ = 0;
  std::size_t done_ = 0;
  std::size_t given_ = 0;
  std::size_t noNetworkHosts_ = 0;  // 0: never decided
  bool reached_ = false;
  bool noNetwork_ = false;
  std::vector<std::pair<std::size_t, LinkResult>> held_;
  std::unordered_set<std::string> silentHosts_;
  std::deque<std::size_t> ready_;
  std::unordered_map<std::string, std::size_t> activeByHost_;
  std::unordered_map<std::string, std::deque<std::size_t>> waitingByHost_;
};

}  // namespace

std::optional<std::string> linkCheckUnavailable() {
  const LoadedCurl& loaded = loadedCurl();
  if (loaded.problem.empty()) return std::nullopt;
  return "Addresses cannot be checked: libcurl (" + std::string(kCurlLibrary) +
         ", package libcurl4) could not be loaded: " + loaded.problem;
}

std::string LinkCheckOptions::defaultUserAgent() { return std::string("Mevro/") + MEVRO_VERSION + " (link check)"; }

bool headRefused(int curlCode, long responseCode) {
  if (curlCode == CURLE_GOT_NOTHING || curlCode == CURLE_WEIRD_SERVER_REPLY) return true;
  if (curlCode != CURLE_OK) return false;
  return responseCode == 400 || responseCode == 403 || responseCode == 405 || responseCode == 406 ||
         responseCode == 501;
}

LinkState classifyTransfer(int curlCode, long responseCode, bool redirected, bool bodyCut) {
  switch (curlCode) {
    case CURLE_OK: break;
    case CURLE_WRITE_ERROR:
      if (bodyCut) break;  // the checker cut the body: the answer itself is complete
      return LinkState::Error;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return LinkState::Unreachable;
    case CURLE_REMOTE_FILE_NOT_FOUND: return LinkState::Dead;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED: return LinkState::TlsError;
    default: return LinkState::Error;
  }
  if (responseCode == 404 || responseCode == 410) return LinkState::Dead;
  if (responseCode >= 400 || (responseCode >= 300 && responseCode < 400)) return LinkState::Error;
  return redirected ? LinkState::Moved : LinkState::Ok;
}

std::size_t checkLinks(const std::vector<std::string>& addresses, const LinkCheckOptions& options, const Work& work,
                       const LinkResultSink& sink, bool* noNetwork) {
  Checker checker(addresses, options, work, sink);
  const std::size_t given = checker.run(work.stopToken());
  if (noNetwork) *noNetwork = checker.noNetwork();
  return given;
}

}  // namespace mevro
