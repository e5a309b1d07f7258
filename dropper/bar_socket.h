// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's end of the host link: the datagram socket VOK finds the bar by, and what it reads.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QSocketNotifier;

// The fill state that one datagram carries: exactly "WM_COMMAND 2124 N" with N from 1 to 6.
// Anything else carries none.
std::optional<int> ParseFillDatagram(const QByteArray& datagram);

enum class BindResult { Bound, AnotherBar, Failed };

// Binds <runtime directory>/bar/<class> for the life of the object and reports each fill
// state that arrives on it. The socket is removed again when the object goes, if it is still
// the one this object bound.
class BarSocket : public QObject {
  Q_OBJECT

 public:
  explicit BarSocket(QObject* parent = nullptr);
  ~BarSocket() override;

  // After AnotherBar or Failed, Why() says what stood in the way.
  BindResult Bind(const QString& className);
  QString Why() const { return why_; }
  QString Path() const { return path_; }

 signals:
  void FillStateReceived(int state);

 private:
  BindResult Fail(const QString& why);
  BindResult BindOrReplaceStale(const QByteArray& path);
  void ReadPending();

  int fd_ = -1;
  int lockFd_ = -1;
  QString path_;
  QString why_;
  dev_t boundDevice_ = 0;
  ino_t boundInode_ = 0;
  QSocketNotifier* notifier_ = nullptr;
};
