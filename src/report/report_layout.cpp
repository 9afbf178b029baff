#include "report/report_layout.h"

#include "report/text_measure.h"

#include <algorithm>
#include <optional>

namespace quorvel::report {

QStringList PreparedText::DisplayLines(int totalPages) const {
    QStringList out = Lines;
    const QString token = '[' + kTotalPagesVariable + ']';
    for (QString& line : out)
        line.replace(token, QString::number(totalPages));
    return out;
}

namespace {

// One band resolved for the current record and measured, not yet placed.
struct BandInstance {
    const Band* Source = nullptr;
    double Height = 0;
    bool NewPageBefore = false;
    std::vector<PreparedText> Texts; // rects relative to the band's top left
};

BandInstance MeasureBand(const Band& band, const ValueCallback& getValue) {
    BandInstance inst;
    inst.Source = &band;
    inst.Texts.reserve(band.Objects.size());
    double contentBottom = band.Height;
    for (const TextObject& obj : band.Objects) {
        PreparedText t;
        const QString text = ResolveVariables(obj.Text, getValue, 0);
        t.Lines = BreakLines(text, obj.Font, obj.Width, obj.WordWrap);
        double height = obj.Height;
        if (obj.Stretch != StretchMode::None)
            height = std::max(height, TextHeight(obj.Font, static_cast<int>(t.Lines.size())));
        t.Rect = QRectF(obj.Left, obj.Top, obj.Width, height);
        t.Font = obj.Font;
        t.Horizontal = obj.Horizontal;
        t.Vertical = obj.Vertical;
        t.Border = obj.Border;
        t.Band = band.Kind;
        contentBottom = std::max(contentBottom, obj.Top + height);
        inst.Texts.push_back(std::move(t));
    }
    inst.Height = band.Stretch ? contentBottom : band.Height;
    for (size_t i = 0; i < band.Objects.size(); ++i) {
        if (band.Objects[i].Stretch != StretchMode::MaxHeight) continue;
        QRectF& r = inst.Texts[i].Rect;
        r.setHeight(std::max(r.height(), inst.Height - r.top()));
    }
    return inst;
}

} // namespace

struct LayoutSession::State {
    Report& Rep;
    PreparedReport Out;
    size_t DesignPage = 0;
    size_t BandIndex = 0; // next band of the design page to start
    bool TitleDone = false;
    // The master data band being printed, if any.
    const Band* DataBand = nullptr;
    bool DataStarted = false;
    int DataPrinted = 0;
    std::optional<BandInstance> Pending;
    // The output page being filled.
    bool PageOpen = false;
    bool PageHasBody = false;
    double CursorY = 0;
    double BodyBottom = 0;

    explicit State(Report& r) : Rep(r) { Out.Name = r.Name; }

    const Page& Design() const { return Rep.Pages[DesignPage]; }

    int PageNumber() const { return static_cast<int>(Out.Pages.size()); }

    void Place(const BandInstance& inst, double y) {
        const Page& page = Design();
        const double left = MmToUnits(page.MarginsMm.Left);
        PreparedPage& out = Out.Pages.back();
        for (PreparedText t : inst.Texts) {
            t.Rect.translate(left, y);
            for (QString& line : t.Lines)
                line = ResolveVariables(line, nullptr, PageNumber());
            out.Texts.push_back(std::move(t));
        }
    }

    void OpenPage() {
        const Page& page = Design();
        PreparedPage p;
        p.SizeMm = page.SizeMm();
        p.SizeUnits = QSizeF(MmToUnits(p.SizeMm.width()), MmToUnits(p.SizeMm.height()));
        Out.Pages.push_back(std::move(p));
        PageOpen = true;
        PageHasBody = false;
        CursorY = MmToUnits(page.MarginsMm.Top);
        const double bottom = page.HeightUnits() - MmToUnits(page.MarginsMm.Bottom);
        BodyBottom = bottom;
        if (const Band* footer = page.FindBand(BandKind::PageFooter))
            BodyBottom -= MeasureBand(*footer, Rep.GetValue).Height;
        if (!TitleDone) {
            TitleDone = true;
            if (const Band* title = page.FindBand(BandKind::ReportTitle)) {
                const BandInstance inst = MeasureBand(*title, Rep.GetValue);
                Place(inst, CursorY);
                CursorY += inst.Height;
            }
        }
        if (const Band* header = page.FindBand(BandKind::PageHeader)) {
            const BandInstance inst = MeasureBand(*header, Rep.GetValue);
            Place(inst, CursorY);
            CursorY += inst.Height;
        }
    }

    void ClosePage() {
        const Page& page = Design();
        if (const Band* footer = page.FindBand(BandKind::PageFooter)) {
            const BandInstance inst = MeasureBand(*footer, Rep.GetValue);
            const double bottom = page.HeightUnits() - MmToUnits(page.MarginsMm.Bottom);
            Place(inst, bottom - inst.Height);
        }
        PageOpen = false;
    }

    // The next master data record of the design page, or nothing when every
    // data band has printed all its records.
    std::optional<BandInstance> NextInstance() {
        const Page& page = Design();
        while (true) {
            if (!DataBand) {
                while (BandIndex < page.Bands.size() &&
                       page.Bands[BandIndex].Kind != BandKind::MasterData)
                    ++BandIndex;
                if (BandIndex >= page.Bands.size()) return std::nullopt;
                DataBand = &page.Bands[BandIndex++];
                DataStarted = false;
                DataPrinted = 0;
            }
            RecordSource* src = DataBand->Source;
            if (!src) {
                // A data band without a source prints once.
                if (DataStarted) {
                    DataBand = nullptr;
                    continue;
                }
                DataStarted = true;
                return Instance(0);
            }
            if (!DataStarted) {
                DataStarted = true;
                src->RecNo = 0;
                if (src->First) src->First(*src);
            } else {
                ++src->RecNo;
            }
            bool eof = src->RecordCount >= 0 ? src->RecNo >= src->RecordCount : !src->CheckEOF;
            if (src->CheckEOF) src->CheckEOF(*src, eof);
            if (eof) {
                DataBand = nullptr;
                continue;
            }
            return Instance(DataPrinted);
        }
    }

    BandInstance Instance(int printedBefore) {
        BandInstance inst = MeasureBand(*DataBand, Rep.GetValue);
        inst.NewPageBefore = DataBand->StartNewPage && printedBefore > 0;
        ++DataPrinted;
        return inst;
    }

    // Lays out until one page is complete; false when nothing remains.
    bool Step() {
        if (Out.Finished) return false;
        while (DesignPage < Rep.Pages.size()) {
            if (!PageOpen) OpenPage();
            while (true) {
                if (!Pending) Pending = NextInstance();
                if (!Pending) break;
                const bool full = CursorY + Pending->Height > BodyBottom + 1e-6;
                if (PageHasBody && (Pending->NewPageBefore || full)) {
                    ClosePage();
                    return true;
                }
                Place(*Pending, CursorY);
                CursorY += Pending->Height;
                PageHasBody = true;
                Pending.reset();
            }
            ClosePage();
            ++DesignPage;
            BandIndex = 0;
            DataBand = nullptr;
            if (DesignPage < Rep.Pages.size()) return true;
        }
        Out.Finished = true;
        return false;
    }
};

LayoutSession::LayoutSession(Report& report) : state_(std::make_unique<State>(report)) {
    if (report.Pages.empty()) state_->Out.Finished = true;
}

LayoutSession::~LayoutSession() = default;

bool LayoutSession::Step() {
    return state_->Step();
}
bool LayoutSession::Finished() const {
    return state_->Out.Finished;
}
const PreparedReport& LayoutSession::Result() const {
    return state_->Out;
}
PreparedReport LayoutSession::TakeResult() {
    return std::move(state_->Out);
}

PreparedReport PrepareReport(Report& report) {
    LayoutSession session(report);
    while (session.Step()) {
    }
    return session.TakeResult();
}

} // namespace quorvel::report
