// SPDX-License-Identifier: GPL-3.0-or-later
// Starting vok from the bar: where it lies, the arguments a drop gives, and the start itself.
#pragma once

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// vok beside the bar's own program (besideDirectory), else the first on PATH; empty when
// there is none.
QString FindVok(const QString& besideDirectory);

// One argument per file URL of this machine that names an absolute path, in their order, as the
// bytes of that path (a name need not be valid UTF-8); the others are added to refused as the
// user gave them.
QByteArrayList DropArguments(const QList<QUrl>& urls, QStringList* refused);

// Starts vok with those arguments, no shell in between, and does not wait for it. On failure
// error says why in words for the user.
bool StartVok(const QByteArrayList& arguments, QString* error);
