// SPDX-License-Identifier: GPL-3.0-or-later
// vok-dropper: the launcher bar of class "Dropper" that shows VOK's fill state and starts vok.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "dropper/bar_place.h"
#include "dropper/bar_texts.h"
#include "dropper/bar_socket.h"
#include "dropper/bar_tray.h"
#include "dropper/bar_window.h"
#include "dropper/fill_states.h"
#include "dropper/vok_launcher.h"
#include "platform/display_probe.h"
#include "platform/process.h"
#include "platform/translate.h"
#include "resources/names.h"
#include "resources/qt_words.h"
#include "resources/texts.h"

namespace {

constexpr int kExitAnotherBar = 2;
constexpr int kExitFailed = 1;

void Say(const QString& text) {
  // The program's name before the message, as every tool on the terminal puts it.
  std::fprintf(stderr, "vok-dropper: %s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

// The bar keeps running after a complaint: the box does not wait for an answer.
void ShowComplaint(QWidget* bar, const QString& text) {
  Say(text);
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("VOK"), text, QMessageBox::Ok, bar);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

// Each state shown is also a line on standard output, for scripts and tests that watch the bar:
// in English in every language, as they read it.
void ReportState(int state) {
  if (state == 0) return;
  std::printf("%s\n", FillStateReport(state).toUtf8().constData());
  std::fflush(stdout);
}

int quitPipe[2] = {-1, -1};

void RequestQuit(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(quitPipe[1], &byte, 1);
}

// SIGTERM (the session ending) and SIGINT end the event loop like Quit does, so the bar's
// socket is removed rather than left stale.
void QuitOnSignals(QApplication* app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, quitPipe) != 0) return;
  auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, &QCoreApplication::quit);
  struct sigaction action {};
  action.sa_handler = RequestQuit;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// The bar starts where it was last put, and each new place is written at once: a session
// that ends by killing the bar loses nothing.
void KeepPlace(BarWindow* bar) {
  const QString file = BarPlaceFile();
  bar->KeepTo(ReadBarPlace(file));
  QObject::connect(bar, &BarWindow::PlaceChosen, bar, [file](const BarPlace& place) {
    QString error;
    if (!WriteBarPlace(file, place, &error)) Say(error);
  });
}

// --help and --version answer before Qt or a display is looked at, the first of them counting;
// every other argument is Qt's.
int AnswerHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    std::string text;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      text = Translate(kDropperUsage);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      text = std::string(kDropperVersionLine) + Translate(kLicenceLine);
    } else {
      continue;
    }
    return WriteStandardOutput(text) ? 0 : 1;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt starts, which would take the locale at a moment of its own.
  OpenStandardDescriptors();
  SetUpTranslation();
  if (const int status = AnswerHelpOrVersion(argc, argv); status >= 0) return status;
  // Standard output is only a report: closed by whoever started the bar (a launcher that has
  // ended, a terminal gone), it must not end the bar.
  IgnoreBrokenPipes();
  // Qt would abort the whole process on a display it cannot open.
  if (!HaveDisplay()) {
    Say(BarText(kMsgBarNoDisplay));
    return kExitFailed;
  }
  QApplication app(argc, argv);
  // The window class on X11 comes from the application's name; VOK finds bars by class.
  QApplication::setApplicationName(QString::fromLatin1(kHostClassDropper));
  InstallQtTranslations(&app, TranslateInContext, CatalogueLanguage());

  BarSocket socket;
  switch (socket.Bind(QString::fromLatin1(kHostClassDropper))) {
    case BindResult::Bound:
      break;
    case BindResult::AnotherBar:
      Say(socket.Why());
      return kExitAnotherBar;
    case BindResult::Failed:
      Say(socket.Why());
      return kExitFailed;
  }

  QuitOnSignals(&app);
  BarWindow bar(StartVok);
  QObject::connect(&bar, &BarWindow::Complaint, &bar, [&bar](const QString& text) { ShowComplaint(&bar, text); });
  QObject::connect(&bar, &BarWindow::FillStateShown, [](int state) { ReportState(state); });
  QObject::connect(&socket, &BarSocket::FillStateReceived, &bar, &BarWindow::ShowFillState);
  KeepPlace(&bar);
  bar.show();
  ShowInTray(&bar);

  // vok answers "/setup" with nothing but the fill state, so the bar starts with the true one.
  QString error;
  if (!StartVok(QByteArrayList{"/setup"}, &error)) ShowComplaint(&bar, error);
  return app.exec();
}
