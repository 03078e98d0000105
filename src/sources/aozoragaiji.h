#pragma once

#include <QString>
#include <QStringView>

// The characters that Aozora Bunko's files write as ※［＃…］ because JIS X
// 0208 lacks them.
namespace AozoraGaiji {

// The character that `note`, the text of such a note between "［＃" and
// "］", names: by "U+XXXX" first, then by a JIS X 0213 plane-row-cell of
// three numbers ("第3水準1-85-54", "第4水準2-12-11", "1-7-82"), converted
// by the system's EUC-JISX0213 table. Empty when the note names none (two
// numbers, "309-15", are the printed book's page and line; a code point of
// a control character, a line end among them, names none).
QString character(QStringView note);

} // namespace AozoraGaiji
