#pragma once

#include <QString>
#include <QStringList>

// The note of books a way in is making or removing while no company list
// names them ("Lodrek_pooleli.txt", a file of the program's own in the
// folder of books): the import's books before the list that names them is
// in place and the books its list no longer names, a copy or a new company
// ("Koopia", "Lisa") before the list names it, a deleted company's books
// ("Kustuta") after the list stopped naming them. A way stopped by force
// (the program killed, the machine switched off) leaves such books behind;
// the next start removes those of them that the company list does not name,
// and nothing else: a name is noted before the way makes anything under it
// or removes it, and only a name nothing held when the way chose it.

inline const QString kUnfinishedBooksFile = QStringLiteral("Lodrek_pooleli.txt");

// Adds files to the note, written and synced before the way goes on. False,
// with *failure naming the note and the reason, when it did not write: the
// way then changes nothing.
bool noteUnfinishedBooks(const QStringList &files, QString *failure);

// Takes the names noted out of the note once the way is done with them,
// but those of ours (the books it made or was removing) that are there
// unlisted, which the next start removes; so do every one of ours while the
// company list does not read. The note goes when it names nothing more;
// one that does not write keeps them.
void dropUnfinishedBooks(const QStringList &noted, const QStringList &ours = {});

// For the start, while no way in can be under way: removes each noted book
// the company list does not name, with its side files, and says so (one
// text a file, in Estonian); a noted name the list names stays. Nothing is
// removed while the company list does not read: the note stays for a start
// that reads it.
QStringList removeUnfinishedBooks();
