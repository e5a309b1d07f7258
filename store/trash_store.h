// SPDX-License-Identifier: GPL-3.0-or-later
// The store in trash mode (the recover directory is a trash's files/ folder): the list, Recover,
// Set Dir, Empty and the count over every trash of the user, with the trash's info files as
// the record, as the freedesktop.org Trash specification has it.
#pragma once

#include <string>
#include <vector>

#include "store/recover_files.h"
#include "store/recover_space.h"

class Listing;
class RecoverDirectory;
class StoreCommand;

// The display texts of every item of every trash, in the trashes' order, kept as the command's
// own listing with what each text stands for. An item shows under its info's Path (a folder's
// with its "/"), an orphan under its name with "(origin unknown)"; where two items share a text,
// each shows its deletion date too (and, should that not tell them apart, where it is kept).
std::vector<std::string> ListTrashItems(StoreCommand& command);

// The item the listing showed for the path given (a folder's with or without its "/"), deleted
// last where several share it: its text ("" when none), its date and how many older ones share
// the path.
struct TrashPathMatch {
  std::string text;
  std::string deletionDate;
  int older = 0;
};
TrashPathMatch MostRecentTrashItemAt(const Listing& listing, const std::string& path);

// The text of the orphan of that name in files/ (a folder's with or without its "/"); "" when
// the listing has none.
std::string OrphanTextNamed(const Listing& listing, const std::string& name);

// Every item of every trash, orphans included, and the disk space they take.
int CountTrashItems(const RecoverDirectory& recover);
RecoverableSpace MeasureTrashItems(const RecoverDirectory& recover);

// Moves each listed item back to its info's Path, replacing nothing there; an item whose info
// or file changed since it was listed is skipped with a message, and an orphan is refused with
// the Set Dir message. Each item that went back loses its info and directorysizes line.
RecoverOutcome RecoverTrashItems(StoreCommand& command, const std::vector<std::string>& displayTexts);

// Set Dir and --to: each listed item's info gives directory (with its "/") as its new place,
// its name kept (an orphan's name in files/ becomes its name). Returns the texts the items
// placed have now, in the command's own listing, made afresh.
std::vector<std::string> PlaceTrashItems(StoreCommand& command, const std::vector<std::string>& displayTexts,
                                         const std::string& directory);

// Empty: the listed items that are still as listed (or, for EmptyAllTrashItems, every item)
// deleted, their infos and directorysizes lines with them, then the old infos without an item
// (younger ones may be another program's trash under way). Returns how many items stayed.
int EmptyListedTrashItems(StoreCommand& command, const std::vector<std::string>& displayTexts);
int EmptyAllTrashItems(StoreCommand& command);
