/*
 * Checks the table of program texts addressed by ptext::Id. Named entries must match their exact
 * text, the two columns of each entry must have the same shape, and the Russian column must hold
 * Cyrillic while the English one holds none. No pair may repeat within this table or copy a
 * message or main window entry, the language flag must choose the column, and ids outside the
 * table must give empty strings. Loops reach every entry by casting plain indices from 0 to
 * kProgramTextCount to ptext::Id, so an entry is covered without being named.
 */
#include "core/program_texts.h"

#include "core/messages.h"
#include "text_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace quorvel {
namespace {

class ProgramTextsTest : public LanguageFlagTest {};

// The cast lets loops and the range test reach ids that have no name, including -1 and
// kProgramTextCount.
ptext::Id IdAt(int i) {
    return static_cast<ptext::Id>(i);
}

// True when the UTF-8 text holds a character of the Cyrillic block
// (U+0400..U+04FF, lead bytes 0xD0..0xD3).
bool HasCyrillic(const std::string& text) {
    // Reads byte pairs, so it stops one short of the end; a lead byte that is the very last byte
    // is not counted.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead >= 0xD0 && lead <= 0xD3 && (next & 0xC0) == 0x80) return true;
    }
    return false;
}

// Only ASCII letters count: the bytes of multibyte UTF-8 characters fall outside both ranges
// whether char is signed or not.
bool HasLatinLetter(const std::string& text) {
    for (char ch : text) {
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
    }
    return false;
}

TEST_F(ProgramTextsTest, KnownEntriesMatchExactly) {
    struct Expected {
        ptext::Id id;
        const char* russian;
        const char* english;
    };
    const Expected cases[] = {
        {ptext::ExceptionIn, "Исключение в ", "exception in "},
        {ptext::ProjectPrefix, "Проект ", "Project "},
        {ptext::ProjectDeletedSuffix, " удален", " deleted"},
        {ptext::SaveChangesQuestion, "Данные были изменены\nСохранить изменения?",
         "Data has changed\nDo you want to save changes?"},
        {ptext::ValuesTableExportedFromTabs,
         "Таблица значений экспортируется со вкладки \"Виброизмерения\" или \"Декремент "
         "затухания\"",
         "The values table is exported from the \"Vibro measurements\" or \"Decay decrement\" "
         "tab"},
        {ptext::ModeBell, "Колокол формы (MAC ≥ 0,8)", "Bell of the mode (MAC ≥ 0.8)"},
        {ptext::ModesSummary, "Отсчёты %1 - %2, %3 Гц; %4 линий по %5 Гц, %6 участков; каналы:",
         "Samples %1 to %2 at %3 Hz; %4 lines of %5 Hz, %6 segments; channels:"},
        {ptext::ClockAutoSetForbidden,
         "Запрещена автоматическая установка часов при подключении прибора",
         "Automatic setting of the clock is prohibited when the device is connected"},
        {ptext::TimeIs, "t = ", "t = "},
        {ptext::TextFileFilter, "Текстовый файл", "Text file"},
        {ptext::ResultCannotBeShown, "Результат нельзя показать: ", "The result cannot be shown: "},
    };
    for (const auto& c : cases) {
        // Traced by the English text, since these cases name ids rather than indices.
        SCOPED_TRACE(c.english);
        EXPECT_EQ(ProgramTextIn(c.id, Lang::Russian), c.russian);
        EXPECT_EQ(ProgramTextIn(c.id, Lang::English), c.english);
    }
}

TEST_F(ProgramTextsTest, EveryEntryHasBothLanguagesOfTheSameShape) {
    for (int i = 0; i < kProgramTextCount; ++i) {
        SCOPED_TRACE(i);
        ExpectSameShape(ProgramTextIn(IdAt(i), Lang::Russian),
                        ProgramTextIn(IdAt(i), Lang::English));
    }
}

// Catches a pair written with its columns swapped or an untranslated text.
TEST_F(ProgramTextsTest, RussianColumnIsCyrillicAndEnglishColumnIsNot) {
    // Texts that read the same in both languages.
    const ptext::Id sameInBoth[] = {ptext::TimeIs};
    for (int i = 0; i < kProgramTextCount; ++i) {
        SCOPED_TRACE(i);
        const std::string& ru = ProgramTextIn(IdAt(i), Lang::Russian);
        const std::string& en = ProgramTextIn(IdAt(i), Lang::English);
        // Checked for every entry, including those listed in sameInBoth.
        EXPECT_FALSE(HasCyrillic(en)) << en;
        const bool same = std::find(std::begin(sameInBoth), std::end(sameInBoth), IdAt(i)) !=
                          std::end(sameInBoth);
        if (same) {
            EXPECT_EQ(ru, en);
        } else if (HasLatinLetter(ru) || HasCyrillic(ru)) {
            EXPECT_TRUE(HasCyrillic(ru)) << ru;
        }
    }
}

// One text, one entry: a pair may not be repeated here nor copy an entry of
// the message table or the main window's table.
TEST_F(ProgramTextsTest, NoPairIsListedTwice) {
    // Maps each (Russian, English) pair to the name of the first entry that used it.
    std::map<std::pair<std::string, std::string>, std::string> owner;
    auto add = [&owner](const std::string& ru, const std::string& en, const std::string& name) {
        const auto [it, added] = owner.emplace(std::make_pair(ru, en), name);
        // emplace leaves an existing key untouched, so a repeat returns the earlier owner's name
        // and a new pair returns an empty string.
        return added ? std::string() : it->second;
    };
    // Messages and main window texts are registered first and their results are dropped. Repeats
    // among those two tables are therefore not checked here, only program texts that copy them or
    // each other.
    for (int m = 0; m < kMessageCount; ++m)
        add(MsgIn(m, Lang::Russian), MsgIn(m, Lang::English), "message " + std::to_string(m));
    for (int w = 0; w < kMainWindowTextCount; ++w)
        add(MainWindowTextIn(w, Lang::Russian), MainWindowTextIn(w, Lang::English),
            "main window text " + std::to_string(w));
    for (int i = 0; i < kProgramTextCount; ++i) {
        const std::string& en = ProgramTextIn(IdAt(i), Lang::English);
        const std::string earlier =
            add(ProgramTextIn(IdAt(i), Lang::Russian), en, "program text " + std::to_string(i));
        EXPECT_EQ(earlier, "") << "program text " << i << " (" << en << ") repeats " << earlier;
    }
}

// The fixture restores the flag afterwards, so switching it here does not reach other cases.
TEST_F(ProgramTextsTest, CurrentLanguageSelectsColumn) {
    SetLanguageFlag(Lang::English);
    EXPECT_EQ(ProgramText(ptext::ProjectSaved), "Project saved");
    EXPECT_EQ(ProgramText(ptext::ReadingInterrupted), "Reading is interrupted");
    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(ProgramText(ptext::ProjectSaved), "Проект сохранен");
    EXPECT_EQ(ProgramText(ptext::ReadingInterrupted), "Чтение прервано");
    // Any flag other than Russian reads the English column, as the message table does.
    EXPECT_EQ(ProgramTextIn(ptext::ProjectSaved, LangOfFlag(5)), "Project saved");
}

TEST_F(ProgramTextsTest, IdOutsideTheTableGivesEmpty) {
    for (Lang lang : {Lang::Russian, Lang::English}) {
        // -1 and kProgramTextCount are the first ids just outside each end of the table.
        EXPECT_TRUE(ProgramTextIn(IdAt(-1), lang).empty());
        EXPECT_TRUE(ProgramTextIn(IdAt(kProgramTextCount), lang).empty());
    }
}

} // namespace
} // namespace quorvel
