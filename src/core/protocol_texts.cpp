/*
 * Serves the 21 Russian-English text pairs of the decrement protocol by index. ProtocolText reads
 * the current language flag and forwards to ProtocolTextIn. ProtocolTextIn copies the literal
 * pairs into a TextColumns table on its first call and returns a reference into that table.
 * Because the table is a function-local static, the returned references stay valid until exit, and
 * indices outside 0..20 give the table's empty string.
 */
#include "core/protocol_texts.h"

#include "core/messages.h"
#include "core/text_table.h"

#include <array>

namespace quorvel {
namespace {

// Sized by kProtocolTextCount: each pair's position is the index callers pass, as the trailing
// comments number them, so inserting a pair shifts every later index, and a 22nd pair fails to
// compile unless the count is raised.
constexpr std::array<TextPair, kProtocolTextCount> kProtocolTexts{{
    {"Печать протокола по ГОСТ 34081-2017",
     "Printing of the protocol according to GOST 34081-2017"},                 // 0 window caption
    {"Предпросмотр и печать протокола", "Preview and print of the protocol"},  // 1
    {"Информация для формирования протокола", "Information for the protocol"}, // 2
    {"Подписи", "Signatures"},                                                 // 3
    {"Должность", "Post"},                                                     // 4
    {"Ф.И.О", "Full name"},                                                    // 5
    {"Адрес объекта", "The address of the object"},                            // 6
    {"Назначение объекта", "Object assignment"},                               // 7
    {"Организация, проводившая измерения", "Name of the organization"},        // 8
    {"Заказчик проведения измерений", "The customer of carrying out measurements"}, // 9
    {"Время проведения измерений", "Date and time of measurements"},                // 10
    {"Период основного тона собственных колебаний вдоль большой оси",
     "The period of the fundamental tone of natural oscillations along the major axis"}, // 11
    {"Период основного тона собственных колебаний вдоль малой оси",
     "The period of the fundamental tone of natural oscillations along the minor axis"}, // 12
    {"Период основного тона собственных колебаний вдоль вертикальной оси",
     "The period of the fundamental tone of natural oscillations along the vertical axis"}, // 13
    {"Логарифмический декремент основного тона собственных колебаний вдоль большой оси",
     "Logarithmic decrement of the fundamental pitch of natural oscillations along the major "
     "axis"}, // 14
    {"Логарифмический декремент основного тона собственных колебаний вдоль малой оси",
     "Logarithmic decrement of the fundamental pitch of natural oscillations along the minor "
     "axis"}, // 15
    {"Логарифмический декремент основного тона собственных колебаний вдоль вертикальной оси",
     "Logarithmic decrement of the fundamental pitch of natural oscillations along the vertical "
     "axis"},                                                       // 16
    {"Сохранение строки в список", "Saving a line to a list"},      // 17
    {"Удаление строки из списка", "Deleting a line from the list"}, // 18
    {"Заполните необходимые поля (названия, должности, фамилии)",
     "Fill in the required fields (names, positions, surnames)"}, // 19
    {"Протокол  измерений  периода и логарифмического декремента\n"
     "основного тона собственных колебаний здания (сооружения)",
     "The protocol of measuring the period and the logarithmic decrement\n"
     "of the fundamental tone of the natural vibrations of the building (structure)"}, // 20
}};

} // namespace

// Asks LanguageFlag() on every call, so a language switch applies to the next lookup without
// rebuilding the table.
const std::string& ProtocolText(int p) {
    return ProtocolTextIn(p, LanguageFlag());
}

const std::string& ProtocolTextIn(int p, Lang lang) {
    // Built once on first use, even under concurrent first calls, and kept until exit; both
    // columns are converted to std::string here and never again.
    static const TextColumns<kProtocolTextCount> table(kProtocolTexts);
    // Any language other than Russian picks the English column: p = 3 with Lang::English gives
    // "Signatures", and p = 21 or -1 gives the empty string.
    return table.At(p, lang == Lang::Russian);
}

} // namespace quorvel
