// The object names editor on the simulated meter: names read at opening with
// default names for erased entries, an edited name written back, names files
// saved and read, and the names file rules.

#include "device/object_table.h"
#include "simulated_meter_shell.h"
#include "store/text_codec.h"
#include "ui/tools/object_names_file.h"
#include "ui/tools/object_names_window.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <iterator>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// One byte per letter in Windows-1251, so this name fills a whole half with no terminating zero.
const std::string kSixteenLetters = "Абвгдежзийклмноп"; // 16 Cyrillic letters

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file's contents with the bytes exactly as given.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text of one half of a 640-byte table.
std::string HalfOf(const std::vector<std::uint8_t>& table, int object, int half) {
    // Half 0 is the Russian name and half 1 the English name, matching put() in MeterTable and the
    // two sections of the names file.
    const std::size_t at = object * kObjectEntryBytes + half * kObjectHalfBytes;
    // A table too short for the half gives a marker that matches no expected name. The check then
    // fails instead of reading out of range.
    if (table.size() < at + kObjectHalfBytes) return "<short>";
    return ObjectNameText(std::span(table).subspan(at, kObjectHalfBytes));
}

// A meter table: object 1 named in both languages, object 2 with a full
// 16-letter Russian name, the rest erased.
std::string MeterTable() {
    // Every byte starts as kErasedByte. Only the halves written by put() differ, so objects 3 to
    // 20 read as erased.
    std::string table(kObjectTableBytes, char(kErasedByte));
    auto put = [&](int object, int half, const std::string& utf8) {
        // The name is encoded as Windows-1251 and padded with zeros to a full half. Longer text
        // would be cut by resize.
        std::string bytes = Utf8ToCp1251(utf8);
        bytes.resize(kObjectHalfBytes, '\0');
        table.replace(object * kObjectEntryBytes + half * kObjectHalfBytes, kObjectHalfBytes,
                      bytes);
    };
    put(0, 0, "Цех 1");
    put(0, 1, "Shop 1");
    put(1, 0, kSixteenLetters);
    put(1, 1, "Tower");
    return table;
}

class ObjectNamesWindowTest : public SimulatedMeterShell {
protected:
    // Returns null if no editor window appears, or if its first Russian name never becomes "Цех
    // 1". Every test using it must first write MeterTable.
    ObjectNamesWindow* OpenEditor() {
        shell_->Form().Actions().objectNames->trigger();
        ObjectNamesWindow* editor = ObjectsWindow();
        if (!editor) return nullptr;
        // The editor reads the meter by itself shortly after opening.
        if (!PumpUntil([&] { return Text(editor, 0, 1) == "Цех 1"; })) return nullptr;
        return editor;
    }
    // Column 0 is the object number, column 1 the Russian name and column 2 the English name.
    static std::string Text(ObjectNamesWindow* editor, int row, int column) {
        return editor->Table()->item(row, column)->text().toStdString();
    }
};

TEST_F(ObjectNamesWindowTest, ReadsTheMeterAtOpeningWithDefaultsForErasedNames) {
    WriteBytes(Meter() / "objects.bin", MeterTable());
    StartShell();
    ObjectNamesWindow* editor = OpenEditor();
    ASSERT_TRUE(editor);
    // prompt_.texts collects every message shown, in order, so the warning must come before
    // anything else.
    ASSERT_FALSE(prompt_.texts.empty());
    EXPECT_EQ(prompt_.texts.front(),
              Msg(msg::ObjectNamesChangeWarning)); // the warning before opening

    EXPECT_EQ(Text(editor, 0, 2), "Shop 1");
    EXPECT_EQ(Text(editor, 1, 1), kSixteenLetters);
    // Default names use the 1-based object number: table row 2 gives "Без имени-3", and row 19
    // gives "Noname-20".
    EXPECT_EQ(Text(editor, 2, 1), "Без имени-3");
    EXPECT_EQ(Text(editor, 19, 2), "Noname-20");
    EXPECT_EQ(Text(editor, 19, 0), "20");
    EXPECT_FALSE(NamesNotLoaded());
    EXPECT_FALSE(editor->NamesChanged());

    // A name cell takes no more than 16 characters.
    editor->Table()->editItem(editor->Table()->item(3, 1));
    auto* line = editor->Table()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->maxLength(), 16);

    // The action brings the open editor forward instead of opening another.
    shell_->Form().Actions().objectNames->trigger();
    EXPECT_EQ(ObjectsWindow(), editor);
}

TEST_F(ObjectNamesWindowTest, WritesEditedNamesToTheMeter) {
    WriteBytes(Meter() / "objects.bin", MeterTable());
    StartShell();
    ObjectNamesWindow* editor = OpenEditor();
    ASSERT_TRUE(editor);

    editor->Table()->item(0, 2)->setText("Pump house");
    // Eighteen letters are typed, and the meter must receive only the first 16 bytes.
    editor->Table()->item(4, 1)->setText(QString::fromStdString(kSixteenLetters + "ЯЯ"));
    EXPECT_TRUE(editor->NamesChanged());
    // Writing clears NamesChanged.
    editor->writeToMeter();
    EXPECT_FALSE(editor->NamesChanged());

    const auto table = ReadBytes(Meter() / "objects.bin");
    ASSERT_EQ(table.size(), kObjectTableBytes);
    EXPECT_EQ(HalfOf(table, 0, 0), "Цех 1");
    EXPECT_EQ(HalfOf(table, 0, 1), "Pump house");
    EXPECT_EQ(HalfOf(table, 1, 0), kSixteenLetters); // 16 bytes, no terminating zero
    EXPECT_EQ(HalfOf(table, 2, 0), "Без имени-3");
    EXPECT_EQ(HalfOf(table, 4, 0), kSixteenLetters); // cut to 16 bytes
    // The rest of a shorter name is zero.
    EXPECT_EQ(table[kObjectEntryBytes * 0 + 16 + 10], 0);

    // Closing with the meter connected after a change asks first; Cancel keeps it open.
    editor->Table()->item(5, 2)->setText("Bridge");
    // Cancel makes close() return false and leaves the editor open.
    prompt_.answer = PromptAnswer::Cancel;
    EXPECT_FALSE(editor->close());
    EXPECT_EQ(prompt_.texts.back(), Msg(msg::SaveNamesToDevice));
    EXPECT_EQ(ObjectsWindow(), editor);
    // No closes without writing, so object 6's English half keeps its default name.
    prompt_.answer = PromptAnswer::No;
    EXPECT_TRUE(editor->close());
    EXPECT_TRUE(PumpUntil([] { return ObjectsWindow() == nullptr; }));
    EXPECT_EQ(HalfOf(ReadBytes(Meter() / "objects.bin"), 5, 1), "Noname-6"); // not written
}

TEST_F(ObjectNamesWindowTest, ANameBeingTypedWhenTheCloseBoxIsUsedIsAskedForAndWritten) {
    WriteBytes(Meter() / "objects.bin", MeterTable());
    StartShell();
    ObjectNamesWindow* editor = OpenEditor();
    ASSERT_TRUE(editor);
    ASSERT_FALSE(editor->NamesChanged());
    editor->show();
    QTableWidget* table = editor->Table();
    table->setCurrentCell(6, 2);
    table->editItem(table->item(6, 2));
    // The cell's line editor is a child of the viewport.
    auto* line = table->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(line);
    // Selecting all makes the typed text replace the default name rather than add to it.
    line->selectAll();
    QTest::keyClicks(line, "Dam");
    EXPECT_TRUE(editor->NamesChanged()) << "every key marks the names changed";

    // The close box, with the cell editor still open: the question comes and
    // Yes writes the typed name.
    const std::size_t asked = prompt_.texts.size();
    prompt_.answer = PromptAnswer::Yes;
    EXPECT_TRUE(editor->close());
    ASSERT_GT(prompt_.texts.size(), asked);
    EXPECT_EQ(prompt_.texts.back(), Msg(msg::SaveNamesToDevice));
    EXPECT_TRUE(PumpUntil([] { return ObjectsWindow() == nullptr; }));
    EXPECT_EQ(HalfOf(ReadBytes(Meter() / "objects.bin"), 6, 1), "Dam");
}

TEST_F(ObjectNamesWindowTest, SavesAndLoadsNamesFiles) {
    WriteBytes(Meter() / "objects.bin", MeterTable());
    StartShell();
    ObjectNamesWindow* editor = OpenEditor();
    ASSERT_TRUE(editor);

    const fs::path file = root_ / "site.namesQrvl";
    editor->Table()->item(0, 2)->setText("Pump house");
    ASSERT_TRUE(editor->SaveNamesTo(file.string()));
    // Windows-1251 text in the two sections.
    const auto bytes = ReadBytes(file);
    // The bytes are searched as-is, so expected names are converted to Windows-1251 first.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[ObjectRus]"), std::string::npos);
    // Keys are two-digit, 1-based object numbers.
    EXPECT_NE(text.find("Name01=" + Utf8ToCp1251("Цех 1")), std::string::npos);
    EXPECT_NE(text.find("Name02=" + Utf8ToCp1251(kSixteenLetters)), std::string::npos);
    EXPECT_NE(text.find("[ObjectEng]"), std::string::npos);
    EXPECT_NE(text.find("Name01=Pump house"), std::string::npos);
    // Default names are saved along with edited ones.
    EXPECT_NE(text.find("Name20=Noname-20"), std::string::npos);

    editor->restoreDefaults();
    EXPECT_EQ(Text(editor, 0, 2), "Noname-1");
    ASSERT_TRUE(editor->LoadNamesFrom(file.string()));
    EXPECT_EQ(Text(editor, 0, 1), "Цех 1");
    EXPECT_EQ(Text(editor, 0, 2), "Pump house");
    EXPECT_EQ(Text(editor, 1, 1), kSixteenLetters);
    // Loading a file counts as a change.
    EXPECT_TRUE(editor->NamesChanged());

    // One name is enough; the missing ones get default names.
    const fs::path partial = root_ / "partial.namesQrvl";
    // Only Name01 of the Russian section is present. The English half of object 1 and every other
    // object fall back to default names.
    WriteBytes(partial, "[ObjectRus]\r\nName01=" + Utf8ToCp1251("Склад") + "\r\n");
    ASSERT_TRUE(editor->LoadNamesFrom(partial.string()));
    EXPECT_EQ(Text(editor, 0, 1), "Склад");
    EXPECT_EQ(Text(editor, 0, 2), "Noname-1");
    EXPECT_EQ(Text(editor, 1, 1), "Без имени-2");

    // A file without names changes nothing and says which file it was.
    const fs::path empty = root_ / "empty.namesQrvl";
    // Name01 is empty, and Name02 sits in an unknown section, so the file yields no names. The
    // load is refused, and the message names the file without its folder.
    WriteBytes(empty, "[ObjectRus]\r\nName01=\r\n[Other]\r\nName02=x\r\n");
    EXPECT_FALSE(editor->LoadNamesFrom(empty.string()));
    EXPECT_EQ(prompt_.texts.back(), Msg(msg::FileUnreadable) + ": empty.namesQrvl");
    EXPECT_EQ(Text(editor, 0, 1), "Склад");
    // No stops the close from writing to the meter.
    prompt_.answer = PromptAnswer::No;
    editor->close();
}

TEST_F(ObjectNamesWindowTest, ToFileOffersAProjectNameAgainAndAppendsTheExtension) {
    WriteBytes(Meter() / "objects.bin", MeterTable());
    StartShell();
    ObjectNamesWindow* editor = OpenEditor();
    ASSERT_TRUE(editor);

    // First a project name (the dialog comes back), then a text file name.
    const std::vector<fs::path> answers = {root_ / "site.Qrvl", root_ / "list.txt"};
    std::vector<QString> proposed;
    QTimer answer;
    // Polls every 20 ms for a visible file dialog, records the name it proposes, types the next
    // answer and accepts through a queued call. It answers at most twice.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || proposed.size() >= answers.size()) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name) return;
        proposed.push_back(name->text());
        name->setText(QString::fromStdString(answers[proposed.size() - 1].string()));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    answer.start(20);
    editor->saveToFile();
    answer.stop();

    // The project name was refused and the dialog came back, proposing the project's base name
    // with the names extension.
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_TRUE(proposed[0].endsWith(".namesQrvl"));
    EXPECT_EQ(proposed[1], "site.namesQrvl");
    EXPECT_FALSE(fs::exists(root_ / "site.Qrvl"));
    // ".txt" is kept and the names extension is appended.
    const fs::path saved = root_ / "list.txt.namesQrvl";
    ASSERT_TRUE(fs::exists(saved));
    ObjectTableBytes table{};
    ASSERT_TRUE(ReadObjectNamesFile(saved.string(), table));
    EXPECT_EQ(HalfOf({table.begin(), table.end()}, 0, 0), "Цех 1");
    // The folder of the last file chosen is stored with a trailing slash.
    EXPECT_EQ(shell_->Settings().ReadString("Config", "LastReadPath"), root_.string() + "/");
    prompt_.answer = PromptAnswer::No;
    editor->close();
}

TEST(ObjectNamesFile, SaveNameGetsTheNamesExtension) {
    struct Case {
        const char* chosen;
        const char* saved;
    };
    // Rules of the cases: the extension is appended unless the name already ends with it in any
    // letter case; a trailing dot is dropped; a dot in a folder name is ignored.
    const Case cases[] = {
        {"/d/names.txt", "/d/names.txt.namesQrvl"},   {"/d/names.", "/d/names.namesQrvl"},
        {"/d/names", "/d/names.namesQrvl"},           {"/d/names.namesQrvl", "/d/names.namesQrvl"},
        {"/d/names.NamesQrvl", "/d/names.NamesQrvl"}, {"/d.x/names", "/d.x/names.namesQrvl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NamesFileSaveName(c.chosen), c.saved) << c.chosen;
    // The project extension check is case-sensitive and looks only at the file name.
    EXPECT_TRUE(HasProjectExtension("/d/site.Qrvl"));
    EXPECT_FALSE(HasProjectExtension("/d/site.qrvl"));
    EXPECT_FALSE(HasProjectExtension("/d.Qrvl/site"));
}

} // namespace
} // namespace quorvel
