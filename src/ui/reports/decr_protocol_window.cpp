/*
 * Builds the decrement protocol dialog and turns its fields into a DecrProtocolDocument for the
 * preview. FormCreate lays out one row per field: an editable combo box with save and erase
 * buttons. It also loads the boxes' lists from the settings file, and the buttons then edit a
 * box's list through ComboState and SetComboState. showPreview checks that no box shows the
 * placeholder, asks about unresolved decrements, builds the document and accepts the dialog.
 * Closing through done runs FormClose once, which deletes the work folder and writes the lists
 * back; the destructor deletes the folder only when FormClose never ran.
 */
#include "ui/reports/decr_protocol_window.h"

#include "app/settings_file.h"
#include "core/messages.h"
#include "core/protocol_texts.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "ui/reports/decr_protocol_preview.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace quorvel {
namespace {

// Owner name passed with every ReportException raised in this file.
constexpr const char* kOwner = "DecrProtocolWindow";

// Object names of the boxes, after the fields' variables.
constexpr const char* kComboNames[kProtocolFieldCount] = {
    "sComboBoxObjectAddr", "sComboBoxObjectAssignment",
    "sComboBoxFirmName",   "sComboBoxCustomer",
    "sComboBoxPost1",      "sComboBoxPost2",
    "sComboBoxInitial1",   "sComboBoxInitial2"};

QString Text(int p) {
    return QString::fromStdString(ProtocolText(p));
}

// The project file's name without folder and extension.
std::string BaseNameOf(const ProjectStore* store) {
    // No store gives an empty name. Example: a project path "/data/site.prj" gives "site".
    return store ? std::filesystem::path(store->ProjectPath).stem().string() : std::string();
}

} // namespace

DecrProtocolWindow::DecrProtocolWindow(DecrProtocolContext context, const ProtocolValues* given)
    : QDialog(context.parent), context_(std::move(context)) {
    if (given) {
        // The handed-in values are copied and flagged, so Document and OfferDecayDecrements take
        // the given branch whatever the copy's own flag said.
        given_ = *given;
        given_.ValuesGiven = true;
    }
    FormCreate();
}

DecrProtocolWindow::~DecrProtocolWindow() {
    // A window destroyed without being closed leaves no work folder behind.
    if (!closed_ && !workFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(workFolder_, ec);
    }
}

void DecrProtocolWindow::FormCreate() {
    try {
        setObjectName("frmDecrProtocol");
        // Without a store or a set project folder workFolder_ stays empty, and both cleanup paths
        // skip it.
        if (context_.store && context_.store->Folder.IsSet()) {
            workFolder_ = DecrReportFolder(context_.store->Folder);
            EnsureFolder(workFolder_);
        }

        setWindowTitle(Text(0));
        auto* layout = new QVBoxLayout(this);

        // Builds one grid line: caption, editable box, save and erase buttons, with the field
        // index captured so each button acts on its own box. NoInsert keeps Enter from adding
        // typed text to the list; only the save button adds it.
        const auto row = [this](QGridLayout* grid, int line, int field, const QString& label) {
            auto* caption = new QLabel(label, this);
            caption->setWordWrap(true);
            auto* box = new QComboBox(this);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setObjectName(kComboNames[field]);
            box->setMinimumWidth(320);
            auto* save = new QToolButton(this);
            save->setObjectName(QString("sbSave") + ProtocolFieldName(field));
            save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
            save->setToolTip(Text(17));
            auto* erase = new QToolButton(this);
            erase->setObjectName(QString("sbErase") + ProtocolFieldName(field));
            erase->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
            erase->setToolTip(Text(18));
            connect(save, &QToolButton::clicked, this, [this, field] { saveFieldToList(field); });
            connect(erase, &QToolButton::clicked, this,
                    [this, field] { eraseFieldFromList(field); });
            grid->addWidget(caption, line, 0);
            grid->addWidget(box, line, 1);
            grid->addWidget(save, line, 2);
            grid->addWidget(erase, line, 3);
            // Combo, SaveButton and EraseButton read these arrays by field index, so every field
            // must get a row before they are used.
            combos_[static_cast<std::size_t>(field)] = box;
            save_[static_cast<std::size_t>(field)] = save;
            erase_[static_cast<std::size_t>(field)] = erase;
        };

        upper_ = new QGroupBox(Text(2), this);
        upper_->setObjectName("sGroupBoxInfo");
        auto* upperGrid = new QGridLayout(upper_);
        row(upperGrid, 0, kFieldObjectAddr, Text(6));
        row(upperGrid, 1, kFieldObjectAssignment, Text(7));
        row(upperGrid, 2, kFieldFirmName, Text(8));
        row(upperGrid, 3, kFieldCustomer, Text(9));
        layout->addWidget(upper_);

        lower_ = new QGroupBox(Text(3), this);
        lower_->setObjectName("sGroupBoxSignatures");
        auto* lowerGrid = new QGridLayout(lower_);
        row(lowerGrid, 0, kFieldPost1, Text(4));
        row(lowerGrid, 1, kFieldInitials1, Text(5));
        row(lowerGrid, 2, kFieldPost2, Text(4));
        row(lowerGrid, 3, kFieldInitials2, Text(5));
        layout->addWidget(lower_);

        auto* buttons = new QHBoxLayout;
        preview_ = new QPushButton(Text(1), this);
        preview_->setObjectName("sbtnProtocolPreview");
        preview_->setDefault(true);
        close_ = new QPushButton(QString::fromStdString(Msg(msg::Close)), this);
        close_->setObjectName("sButtonClose");
        buttons->addStretch();
        buttons->addWidget(preview_);
        buttons->addWidget(close_);
        layout->addStretch();
        layout->addLayout(buttons);
        connect(preview_, &QPushButton::clicked, this, [this] { showPreview(); });
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);

        ProtocolCombos lists;
        // Without settings nothing is read, and every box is set to the placeholder text, which
        // showPreview refuses.
        if (context_.settings) ReadProtocolLists(*context_.settings, lists);
        for (int f = 0; f < kProtocolFieldCount; ++f) {
            if (!context_.settings) lists[static_cast<std::size_t>(f)].Text = kProtocolPlaceholder;
            SetComboState(f, lists[static_cast<std::size_t>(f)]);
        }

        // As tall as the lower group's bottom edge plus 70 pixels, and fixed.
        layout->activate();
        adjustSize();
        const int height = lower_->geometry().bottom() + 1 + 70;
        setFixedSize(width(), std::max(height, sizeHint().height()));
        if (context_.parent) move(context_.parent->geometry().center() - rect().center());
    } catch (...) {
        ReportException(kOwner, "FormCreate");
    }
}

ProtocolCombo DecrProtocolWindow::ComboState(int field) const {
    const QComboBox* box = Combo(field);
    ProtocolCombo state;
    for (int i = 0; i < box->count(); ++i)
        state.Items.push_back(box->itemText(i).toStdString());
    state.Text = box->currentText().toStdString();
    // An entry is chosen only while the box shows it unchanged.
    const int index = box->currentIndex();
    // Example: items "A","B", index 1 and text "B" keep Index 1; the text edited to "Bx" gives -1.
    state.Index = index >= 0 && box->itemText(index) == box->currentText() ? index : -1;
    return state;
}

void DecrProtocolWindow::SetComboState(int field, const ProtocolCombo& state) {
    QComboBox* box = Combo(field);
    // The saved index is applied before the edit text, so the stored text is what the box finally
    // shows.
    box->clear();
    for (const std::string& item : state.Items)
        box->addItem(QString::fromStdString(item));
    if (state.Index >= 0) box->setCurrentIndex(state.Index);
    box->setEditText(QString::fromStdString(state.Text));
}

void DecrProtocolWindow::saveFieldToList(int field) {
    try {
        ProtocolCombo state = ComboState(field);
        SaveProtocolLine(state);
        // SaveProtocolLine may append the text to Items; only a grown list adds its last entry to
        // the box, and the edit text is set again after addItem.
        if (static_cast<int>(state.Items.size()) != Combo(field)->count()) {
            Combo(field)->addItem(QString::fromStdString(state.Items.back()));
            Combo(field)->setEditText(QString::fromStdString(state.Text));
        }
    } catch (...) {
        ReportException(kOwner, "saveFieldToList");
    }
}

void DecrProtocolWindow::eraseFieldFromList(int field) {
    try {
        ProtocolCombo state = ComboState(field);
        // The whole box is rebuilt from the state EraseProtocolLine leaves.
        EraseProtocolLine(state);
        SetComboState(field, state);
    } catch (...) {
        ReportException(kOwner, "eraseFieldFromList");
    }
}

DecrProtocolDocument DecrProtocolWindow::Document() const {
    DecrProtocolDocument doc;
    // The fields are the boxes' current texts at the moment Document is called.
    for (int f = 0; f < kProtocolFieldCount; ++f)
        doc.Fields[static_cast<std::size_t>(f)] = Combo(f)->currentText().toStdString();
    doc.Lang = LanguageFlag();
    // Given values: one record, returned whatever index is asked for.
    if (given_.ValuesGiven) {
        doc.Count = 1;
        const ProtocolValues given = given_;
        doc.Values = [given](int) { return given; };
        return doc;
    }
    doc.Count = context_.store ? context_.rows.Count : 0;
    // The value function captures copies of the context values and the decay choice rather than
    // the window, and store is a pointer that must stay valid while the document is used.
    const ProjectStore* store = context_.store;
    const ProtocolRecordRange rows = context_.rows;
    const BandRange range = context_.range;
    const std::string work = workFolder_;
    const bool decay = decayForUnresolved_;
    doc.Values = [store, rows, range, work, decay](int record) {
        try {
            // Example: FirstRow 5 and record 2 read row 6. A failed computation gives the texts of
            // an empty DecrProtocolNumbers, without the decay choice.
            return ProtocolValueTexts(
                ComputeDecrProtocol(*store, rows.FirstRow + record - 1, work, range), decay);
        } catch (...) {
            ReportException(kOwner, "frxUserDataSetFirst");
            return ProtocolValueTexts(DecrProtocolNumbers{});
        }
    };
    return doc;
}

std::string DecrProtocolWindow::frxReportProtocolGetValue(const std::string& name,
                                                          const ProtocolValues& values) const {
    try {
        // The whole document is rebuilt on each call, though only its fields and language are
        // used.
        const DecrProtocolDocument doc = Document();
        return DecrProtocolVariable(name, doc.Fields, values, doc.Lang);
    } catch (...) {
        ReportException(kOwner, "frxReportLogGetValue");
        return name;
    }
}

bool DecrProtocolWindow::showPreview() {
    // Any box still showing the placeholder stops here with a warning, before anything is
    // computed.
    for (QComboBox* box : combos_) {
        if (box->currentText() == kProtocolPlaceholder) {
            ShowMessage(ProtocolText(19), PromptIcon::Warning);
            return false;
        }
    }
    // A cancelled question keeps the dialog open.
    if (!OfferDecayDecrements()) return false;
    const DecrProtocolDocument doc = Document();
    if (context_.preview)
        context_.preview(doc, this);
    else
        ShowDecrProtocolPreview(doc, BaseNameOf(context_.store), this);
    // accept goes through done, so FormClose runs and the lists are saved.
    accept();
    return true;
}

bool DecrProtocolWindow::OfferDecayDecrements() {
    // Cleared first, so an earlier answer never carries into this document.
    decayForUnresolved_ = false;
    if (given_.ValuesGiven || !context_.store) return true;
    std::vector<DecrProtocolNumbers> records;
    bool anyDecay = false;
    // Every selected row is computed here, and again later by the document's value function.
    for (int r = 0; r < context_.rows.Count; ++r) {
        records.push_back(ComputeDecrProtocol(*context_.store, context_.rows.FirstRow + r - 1,
                                              workFolder_, context_.range));
        for (int a : UnresolvedAxes(records.back()))
            anyDecay = anyDecay || records.back().DecayCycles[a] > 0;
    }
    const std::string question = UnresolvedProtocolQuestion(records, LanguageFlag());
    // No question text: no prompt, and decay stays off.
    if (question.empty()) return true;
    PromptRequest request;
    request.text = question;
    request.icon = PromptIcon::Warning;
    // With decay, Yes prints decay decrements and No keeps the unresolved ones; otherwise only OK
    // or Cancel, and OK leaves decayForUnresolved_ false.
    request.buttons = anyDecay ? PromptButtons::YesNoCancel : PromptButtons::OkCancel;
    request.defaultAnswer = anyDecay ? PromptAnswer::Yes : PromptAnswer::Ok;
    const PromptAnswer answer = Prompt().Ask(request);
    if (answer == PromptAnswer::Cancel) return false;
    decayForUnresolved_ = answer == PromptAnswer::Yes;
    return true;
}

void DecrProtocolWindow::done(int result) {
    // Accept, reject and the window's close all reach done; closed_ limits FormClose to one run.
    if (!closed_) FormClose();
    QDialog::done(result);
}

void DecrProtocolWindow::FormClose() {
    // Set before the work, so even a throw below keeps the destructor from deleting the folder
    // again.
    closed_ = true;
    try {
        if (!workFolder_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(workFolder_, ec);
        }
        if (context_.settings) {
            ProtocolCombos boxes;
            for (int f = 0; f < kProtocolFieldCount; ++f)
                boxes[static_cast<std::size_t>(f)] = ComboState(f);
            WriteProtocolLists(*context_.settings, boxes);
        }
    } catch (...) {
        ReportException(kOwner, "FormClose");
    }
}

void ShowDecrProtocol(DecrProtocolContext context) {
    // The window lives on the stack: exec blocks until it is closed, then the destructor runs.
    DecrProtocolWindow window(std::move(context));
    window.exec();
}

void ShowDecrProtocolGiven(DecrProtocolContext context, const ProtocolValues& given) {
    DecrProtocolWindow window(std::move(context), &given);
    window.exec();
}

} // namespace quorvel
