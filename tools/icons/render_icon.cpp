// SPDX-License-Identifier: GPL-3.0-or-later
// vok-render-icon SVG PNG SIZE: draws an SVG picture as a square PNG (a build-time tool).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vok-render-icon SVG PNG SIZE\n");
    return 2;
  }
  // Nothing is shown: the tool must run in a build without any display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  bool numeric = false;
  const int size = QByteArray(argv[3]).toInt(&numeric);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  renderer.setAspectRatioMode(Qt::KeepAspectRatio);
  if (!numeric || size <= 0 || !renderer.isValid()) {
    std::fprintf(stderr, "vok-render-icon: cannot draw %s at %s px\n", argv[1], argv[3]);
    return 1;
  }
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "vok-render-icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
