#include "platform/qt/host_lookup.h"

#include <QObject>
#include <algorithm>
#include <chrono>

#include "platform/ascii.h"
#include "platform/byte_text.h"

namespace vok::platform {

// Takes the resolver's answers for one HostLookup. The answer comes to a
// named slot: a functor would be leaked by Qt when the lookup is abandoned.
class LookupReceiver : public QObject {
  Q_OBJECT

 public:
  explicit LookupReceiver(std::function<void(const QHostInfo&)> on_result)
      : on_result_(std::move(on_result)) {}

 public Q_SLOTS:
  void Result(const QHostInfo& info) { on_result_(info); }

 private:
  std::function<void(const QHostInfo&)> on_result_;
};

HostLookup::HostLookup(std::function<void()> on_answer)
    : on_answer_(std::move(on_answer)),
      receiver_(std::make_unique<LookupReceiver>([this](const QHostInfo& result) {
        // An abandoned lookup finishes on its thread; its answer is not ours.
        if (result.lookupId() != id_) return;
        answer_ = result;
        done_ = true;
        on_answer_();
      })) {}

HostLookup::~HostLookup() {
  // The receiver must outlive every answer that may still be queued to it.
  for (std::thread& answer : stand_in_answers_) answer.join();
}

const std::string& HostLookup::Override(const SocketOptions& options, const std::string& host) {
  const auto exact = options.resolve.find(host);
  if (exact != options.resolve.end()) return exact->second;
  // Host names do not depend on letter case.
  for (const auto& [name, target] : options.resolve)
    if (platform::EqualsNoCase(name, host)) return target;
  return host;
}

bool HostLookup::Start(const SocketOptions& options, const std::string& host,
                       std::vector<QHostAddress>* addresses) {
  const std::string& target = Override(options, host);
  if (!literal_text_.empty() && target == literal_text_) {
    addresses->assign(1, literal_);
    return true;
  }
  const QString name = FromBytes(target);
  QHostAddress literal;
  if (literal.setAddress(name)) {
    literal_text_ = target;
    literal_ = literal;
    addresses->assign(1, literal);
    return true;
  }
  done_ = false;
  if (options.resolver) {
    StartStandIn(options, ToBytes(name));
    return false;
  }
  id_ = QHostInfo::lookupHost(name, receiver_.get(), SLOT(Result(QHostInfo)));
  return false;
}

void HostLookup::StartStandIn(const SocketOptions& options, const std::string& name) {
  id_ = --stand_in_id_;
  QHostInfo info(id_);
  std::vector<std::string> found;
  std::string error_text;
  if (options.resolver(name, &found, &error_text)) {
    QList<QHostAddress> addresses;
    for (const std::string& text : found) addresses.append(QHostAddress(FromBytes(text)));
    info.setAddresses(addresses);
  } else {
    info.setError(QHostInfo::HostNotFound);
    info.setErrorString(FromBytes(error_text));
  }
  if (options.resolver_delay_ms < 0) return;
  // The system resolver answers from a thread of its own, with a call queued
  // to this one; the stand-in answers the same way, so that a wait which
  // would sleep through such an answer shows it in the tests too.
  LookupReceiver* receiver = receiver_.get();
  const auto delay = std::chrono::milliseconds(options.resolver_delay_ms);
  stand_in_answers_.emplace_back([receiver, info, delay] {
    std::this_thread::sleep_for(delay);
    QMetaObject::invokeMethod(
        receiver, [receiver, info] { receiver->Result(info); }, Qt::QueuedConnection);
  });
}

bool HostLookup::Take(std::vector<QHostAddress>* addresses, ErrorRecord* error) {
  id_ = -1;
  done_ = false;
  const QHostInfo info = std::move(answer_);
  answer_ = QHostInfo();
  // addresses() gives a new list at every call: take it once.
  const QList<QHostAddress> found = info.addresses();
  if (info.error() != QHostInfo::NoError || found.isEmpty()) {
    error->Set(ToBytes(info.errorString()), kHostNotFoundNumber);
    return false;
  }
  addresses->assign(found.begin(), found.end());
  std::stable_partition(addresses->begin(), addresses->end(), [](const QHostAddress& a) {
    return a.protocol() == QAbstractSocket::IPv4Protocol;
  });
  return true;
}

void HostLookup::Abandon() {
  id_ = -1;
  done_ = false;
  answer_ = QHostInfo();
}

}  // namespace vok::platform

#include "host_lookup.moc"
