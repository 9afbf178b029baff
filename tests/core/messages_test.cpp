/*
 * Checks the two bilingual text tables reached by index, the messages and the main window texts.
 * Quoted entries must match their exact Russian and English text, every entry must keep the same
 * shape in both languages, and indices out of range must give empty strings. The language flag
 * must pick the column that Msg, MainWindowText and ProgramText return. The fixture saves the flag
 * before each case and restores it after, so cases that switch it do not leak into each other.
 */
#include "core/messages.h"
#include "core/program_texts.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quorvel {
namespace {

// Adds nothing to LanguageFlagTest; it exists so each case gets that save and restore of the
// language flag.
class MessagesTest : public LanguageFlagTest {};

// One row of a quoted case: the table index and the exact text expected in each column.
struct Expected {
    int entry;
    const char* russian;
    const char* english;
};

// Strings are compared byte for byte, so the quotes, leading spaces and line breaks at the ends of
// entries such as 63, 81 and 85 are pinned along with the words.
TEST_F(MessagesTest, QuotedEntriesMatchExactly) {
    const Expected cases[] = {
        {0, "QUORVEL", "QUORVEL"},
        {20, "Язык (Language)", "Language (Язык)"},
        {21, "Русский (Russian)", "Russian (Русский)"},
        {22, "Английский (English)", "English (Английский)"},
        {31, "Описание", "Comment"},
        {33, "Декремент затухания", "Decay decrement"},
        {41, "Длительность, сек", "Duration, sec"},
        {63, "Снимок экрана сохранен в файл \"", "The screen image is saved into a file \""},
        {81, "\" в \"", "\" to \""},
        {85, "\nПовторить попытку записи?", "\nRetry write attempt?"},
        {112, "Напряжение, мВ", "Voltage, mV"},
        {117, "Виброперемещение, мкм", "Vibration displacement, um"},
        {121, "Напряжение", "Voltage, mV"},
        {152, "Недостаточно отсчетов\nдля расчета спектра",
         "There are not enough samples\nto calculate the spectrum"},
        {156, "дн.", "days"},
        {159, "мкм", "um"},
        {166, "F, Гц", "F, Hz"},
        {168, "Объект: ", "Object: "},
        {169, "Синтез сигнала по спектру", "Synthesis of a signal from a spectrum"},
    };
    for (const auto& c : cases) {
        // Puts the index into any failure report, since otherwise the loop gives no hint which row
        // failed.
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(MsgIn(c.entry, Lang::Russian), c.russian);
        EXPECT_EQ(MsgIn(c.entry, Lang::English), c.english);
    }
}

TEST_F(MessagesTest, QuotedMainWindowTextsMatchExactly) {
    const Expected cases[] = {
        {0, "Файлы проекта (*.qrvl)|*.qrvl|Все файлы (*.*)|*.*",
         "Projects files (*.qrvl)|*.qrvl|All files (*.*)|*.*"},
        {1, "Смена языка отменена", "The language change has been canceled"},
        {14, "Блок отсортирован по столбцам \"Дата-Время-Номер\"",
         "The block is sorted by the columns \"Date-Time-Number\""},
        {23, "Сформировать отчет по выделенному блоку? (\"Нет\" - по всему архиву)",
         "Generate a report on the selected block? (\"No\" - for the entire archive)"},
        {24, "отчет создан", "report created on"},
        {25, "Сформирован отчет по проекту \"", "Generated a report on the project \""},
        {26, "\". Вкладка \"", "\". Tab \""},
        {28, "Выбор оформления восстановлен", "The skin selection  has been restored"},
        {36, "Рамка вокруг окна выключена", "The rim around the window is turned off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(MainWindowTextIn(c.entry, Lang::Russian), c.russian);
        EXPECT_EQ(MainWindowTextIn(c.entry, Lang::English), c.english);
    }
}

// Walks every index below the table counts, so a new entry with an empty or mismatched column
// fails here even if no quoted case names it.
TEST_F(MessagesTest, EveryEntryHasBothLanguagesOfTheSameShape) {
    for (int m = 0; m < kMessageCount; ++m) {
        SCOPED_TRACE(m);
        ExpectSameShape(MsgIn(m, Lang::Russian), MsgIn(m, Lang::English));
    }
    for (int w = 0; w < kMainWindowTextCount; ++w) {
        SCOPED_TRACE(w);
        ExpectSameShape(MainWindowTextIn(w, Lang::Russian), MainWindowTextIn(w, Lang::English));
    }
}

TEST_F(MessagesTest, OutOfRangeGivesEmpty) {
    for (Lang lang : {Lang::Russian, Lang::English}) {
        EXPECT_TRUE(MsgIn(-1, lang).empty());
        // -1 and the count itself are the first indices outside each end of the table.
        EXPECT_TRUE(MsgIn(kMessageCount, lang).empty());
        EXPECT_TRUE(MainWindowTextIn(-1, lang).empty());
        EXPECT_TRUE(MainWindowTextIn(kMainWindowTextCount, lang).empty());
    }
    // The current-language forms give empty too; 37 is one past the last main window text, since
    // entry 36 is quoted above.
    EXPECT_TRUE(Msg(1000).empty());
    EXPECT_TRUE(MainWindowText(37).empty());
}

TEST_F(MessagesTest, CurrentLanguageSelectsColumn) {
    SetLanguageFlag(Lang::English);
    EXPECT_EQ(LanguageFlag(), Lang::English);
    EXPECT_EQ(Msg(35), "Date");
    EXPECT_EQ(MainWindowText(15), "Sorting canceled");
    EXPECT_EQ(ProgramText(ptext::ProjectSaved), "Project saved");

    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(LanguageFlag(), Lang::Russian);
    EXPECT_EQ(Msg(35), "Дата");
    EXPECT_EQ(MainWindowText(15), "Сортировка отменена");
    EXPECT_EQ(ProgramText(ptext::ProjectSaved), "Проект сохранен");
}

TEST_F(MessagesTest, UnknownFlagFallsBackToEnglish) {
    // Flag values 7 and 5 both come out as English, and a language made from one reads the English
    // column.
    SetLanguageFlag(LangOfFlag(7));
    EXPECT_EQ(LanguageFlag(), Lang::English);
    EXPECT_EQ(MsgIn(36, LangOfFlag(5)), "Time");
}

} // namespace
} // namespace quorvel
