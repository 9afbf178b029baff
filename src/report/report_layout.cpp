#include "report/report_layout.h"

#include "report/text_measure.h"

#include <algorithm>
#include <cmath>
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
    std::vector<bool> FillsBand;     // per text: stretched to the band's bottom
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
        const bool fills = band.Objects[i].Stretch == StretchMode::MaxHeight;
        inst.FillsBand.push_back(fills);
        if (!fills) continue;
        QRectF& r = inst.Texts[i].Rect;
        r.setHeight(std::max(r.height(), inst.Height - r.top()));
    }
    return inst;
}

// A band cut where the page ends: what fits above the cut and what goes on.
struct SplitBand {
    BandInstance Head, Rest;
};

// Cuts a band taller than the room left on a page at `room` units below its
// top. A text above the cut stays whole; a text across it keeps on this page
// the lines that fit (all of them, placed as designed, when they fit in the
// part of its box above the cut), and its frame and remaining lines continue
// at the top of the rest; a text below the cut moves to the rest. Texts that
// fill their band fill the rest too, so the row's frame runs on. With
// `atLeastOneLine`, a text across the cut keeps at least one line here even
// when the room is smaller, so that laying out always moves on.
SplitBand Split(const BandInstance& band, double room, bool atLeastOneLine) {
    SplitBand out;
    out.Head.Source = out.Rest.Source = band.Source;
    out.Head.NewPageBefore = band.NewPageBefore;
    double headBottom = 0;
    double restBottom = 0;
    std::vector<bool> restFills;
    for (size_t i = 0; i < band.Texts.size(); ++i) {
        const PreparedText& t = band.Texts[i];
        const double top = t.Rect.top();
        const double bottom = t.Rect.bottom();
        if (bottom <= room + 1e-6) {
            out.Head.Texts.push_back(t);
            headBottom = std::max(headBottom, bottom);
            continue;
        }
        if (top >= room - 1e-6) {
            PreparedText rest = t;
            rest.Rect.translate(0, -room);
            restBottom = std::max(restBottom, rest.Rect.bottom());
            out.Rest.Texts.push_back(std::move(rest));
            restFills.push_back(band.FillsBand[i]);
            continue;
        }
        const double lineHeight = LineHeight(t.Font);
        const auto lineCount = static_cast<int>(t.Lines.size());
        int fit = static_cast<int>(std::floor((room - top - 2 * kTextGapY) / lineHeight + 1e-6));
        fit = std::max(fit, atLeastOneLine ? 1 : 0);
        PreparedText head = t;
        PreparedText rest = t;
        rest.Lines.clear();
        if (fit < lineCount) {
            head.Lines = t.Lines.mid(0, fit);
            rest.Lines = t.Lines.mid(fit);
            // Continued text reads on from the top of each piece.
            head.Vertical = VAlign::Top;
            rest.Vertical = VAlign::Top;
        }
        const double headHeight =
            std::max(room - top, fit > 0 ? TextHeight(t.Font, std::min(fit, lineCount)) : 0.0);
        head.Rect.setHeight(headHeight);
        headBottom = std::max(headBottom, top + headHeight);
        out.Head.Texts.push_back(std::move(head));

        double restHeight = bottom - room;
        if (!rest.Lines.isEmpty())
            restHeight =
                std::max(restHeight, TextHeight(t.Font, static_cast<int>(rest.Lines.size())));
        rest.Rect = QRectF(t.Rect.left(), 0, t.Rect.width(), restHeight);
        restBottom = std::max(restBottom, restHeight);
        out.Rest.Texts.push_back(std::move(rest));
        restFills.push_back(band.FillsBand[i]);
    }
    out.Head.Height = std::max(room, headBottom);
    out.Head.FillsBand.assign(out.Head.Texts.size(), false);
    out.Rest.Height = restBottom;
    out.Rest.FillsBand = restFills;
    for (size_t i = 0; i < out.Rest.Texts.size(); ++i) {
        if (!restFills[i]) continue;
        QRectF& r = out.Rest.Texts[i].Rect;
        r.setHeight(std::max(r.height(), out.Rest.Height - r.top()));
    }
    return out;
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
    // The part of a report title taller than a page still to be placed.
    std::optional<BandInstance> TitleRest;
    // The output page being filled.
    bool PageOpen = false;
    bool PageHasBody = false;
    double CursorY = 0;
    double BodyBottom = 0;
    double HeaderHeight = 0; // of the page header band on this page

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
        HeaderHeight = 0;
        std::optional<BandInstance> title = std::move(TitleRest);
        TitleRest.reset();
        if (!TitleDone) {
            TitleDone = true;
            if (const Band* band = page.FindBand(BandKind::ReportTitle))
                title = MeasureBand(*band, Rep.GetValue);
        }
        if (title) {
            // A title longer than the page (a long project comment) goes on
            // over the next pages before the table starts.
            const double room = BodyBottom - CursorY;
            if (title->Height > room + 1e-6) {
                SplitBand split = Split(*title, room, true);
                Place(split.Head, CursorY);
                CursorY += split.Head.Height;
                PageHasBody = true;
                TitleRest = std::move(split.Rest);
                return;
            }
            Place(*title, CursorY);
            CursorY += title->Height;
        }
        if (const Band* header = page.FindBand(BandKind::PageHeader)) {
            const BandInstance inst = MeasureBand(*header, Rep.GetValue);
            Place(inst, CursorY);
            CursorY += inst.Height;
            HeaderHeight = inst.Height;
        }
    }

    // Room for the body on a page that holds only the page header.
    double EmptyPageRoom() const {
        return BodyBottom - MmToUnits(Design().MarginsMm.Top) - HeaderHeight;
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
            if (TitleRest) {
                ClosePage();
                return true;
            }
            while (true) {
                if (!Pending) Pending = NextInstance();
                if (!Pending) break;
                if (PageHasBody && Pending->NewPageBefore) {
                    ClosePage();
                    return true;
                }
                const double room = BodyBottom - CursorY;
                if (Pending->Height > room + 1e-6) {
                    // A band that fits on a fresh page moves there whole; a
                    // taller one is split, starting here when its designed
                    // height (its cells' first lines) fits.
                    const bool fitsFreshPage = Pending->Height <= EmptyPageRoom() + 1e-6;
                    if (PageHasBody && (fitsFreshPage || room < Pending->Source->Height)) {
                        ClosePage();
                        return true;
                    }
                    SplitBand split = Split(*Pending, room, !PageHasBody);
                    Place(split.Head, CursorY);
                    CursorY += split.Head.Height;
                    PageHasBody = true;
                    Pending = std::move(split.Rest);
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
