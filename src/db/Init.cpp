/*
 * Hands CListPrl the research run record header reader it uses when listing records.
 */
#include "db/Init.h"

#include "db/DbLists.h"
#include "research/RunRecord.h"

namespace kvelt::db {

void init()
{
    CListPrl::setHeaderReader([](const QString &path, QByteArray *header) { return research::readRunRecordHeader(path, header); });
}

} // namespace kvelt::db
