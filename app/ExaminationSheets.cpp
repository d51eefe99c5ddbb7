// The two sheets "体格检查": vital signs, general state and the head-and-neck rows on
// the left; chest, heart, vessels, abdomen, spine, limbs and reflexes on the right.
#include "app/FieldFactory.h"
#include "app/TabSheets.h"
#include "store/ColumnTable.h"

#include <QLabel>
#include <QWidget>

namespace tabsheets {

namespace {

// Places a run of labels and fields on one line: a label is a caption, a field is a
// column name with its width.
struct Piece
{
    // For a caption piece, column and width are unused; for a field piece, caption is null and the
    // piece takes its column and width.
    const char *caption; // nullptr for a field
    const char *column;
    int width;
};

// Shared by both sheets and never reset, so label names count up from 210 in build order, and
// building a sheet again in the same run gives its labels new names.
int labelCounter = 210;

QString nextLabelName()
{
    return QStringLiteral("Label%1").arg(labelCounter++);
}

// x moves left to right by each piece's width plus a 2-pixel gap, and a caption's width is
// measured after adjustSize. For example, a 20-pixel "T：" caption puts field T at x=30 and "℃" at
// x=76.
void line(const FieldFactory &fields, QWidget *sheet, int y, std::initializer_list<Piece> pieces)
{
    int x = 8;
    for (const Piece &piece : pieces) {
        if (piece.caption) {
            // Captions are placed 3 pixels below the top of their row of fields.
            QLabel *label = FieldFactory::label(nextLabelName(), QString::fromUtf8(piece.caption), sheet, x, y + 3);
            x += label->width() + 2;
        } else {
            fields.field(QString::fromLatin1(piece.column), sheet, QRect(x, y, piece.width, 22));
            x += piece.width + 2;
        }
    }
}

} // namespace

QWidget *examinationLeft(const FieldFactory &fields, RecordSession *session)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet6"));
    title(QStringLiteral("Label301"), QStringLiteral("体  格  检  查"), sheet, 6);
    line(fields, sheet, 34,
         {{"T：", nullptr, 0}, {nullptr, "T", 44}, {"℃", nullptr, 0}, {"  P：", nullptr, 0}, {nullptr, "P", 40},
          {"次/分", nullptr, 0}, {"  R：", nullptr, 0}, {nullptr, "R", 40}, {"次/分", nullptr, 0},
          {"  BP：", nullptr, 0}, {nullptr, "BP", 70}, {"mmHg", nullptr, 0}});
    line(fields, sheet, 60,
         {{"发育", nullptr, 0}, {nullptr, "development", 64}, {"，营养", nullptr, 0}, {nullptr, "nutrition", 64},
          {"，神志", nullptr, 0}, {nullptr, "consciousness", 64}, {"，精神", nullptr, 0}, {nullptr, "mental", 64},
          {"，", nullptr, 0}});
    line(fields, sheet, 86,
         {{nullptr, "posture", 64}, {"体位，查体", nullptr, 0}, {nullptr, "Cooperation", 76}, {"。", nullptr, 0}});
    navigator("DBNavigator2", session, sheet, 330, 86);

    // Each row's caption is the column table's label for that column. Rows are 27 pixels apart, so
    // the 19th row, thyroid, lands at y = 116 + 18×27 = 602.
    const char *rows[] = {"skin",    "LN",     "Head", "Brow",  "Eye",     "Lid",    "Conjunctiva", "sclerae",
                          "pupil",   "Ear",    "Nose", "Lip",   "gum",     "tongue", "Throat",      "tonsil",
                          "Neck",    "trachea", "thyroid"};
    int y = 116;
    for (const char *name : rows) {
        const Column &column = columns::byName(QString::fromLatin1(name));
        int labelX = 8;
        // Lip begins the mouth rows: an extra 口腔： heading comes before its caption, moving that
        // caption right by the heading's width with no gap.
        if (QLatin1String(name) == QLatin1String("Lip")) {
            QLabel *heading = FieldFactory::label(nextLabelName(), QStringLiteral("口腔："), sheet, 8, y + 3);
            labelX += heading->width();
        }
        FieldFactory::label(nextLabelName(), QString::fromUtf8(column.label), sheet, labelX, y + 3);
        // Every field box starts at x=100, whatever the width of its caption.
        fields.field(QString::fromLatin1(name), sheet, QRect(100, y, 380, 22));
        y += 27;
    }
    return sheet;
}

// Takes no session, so this sheet gets no navigator.
QWidget *examinationRight(const FieldFactory &fields)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet2"));
    struct Group
    {
        const char *caption;
        std::initializer_list<const char *> columns;
    };
    const Group groups[] = {
        {"胸部 （视、触、叩、听）：", {"lung1", "lung2", "lung3", "lung4"}},
        {"心脏 （视、触、叩、听）：", {"heart1", "heart2", "heart3", "heart4"}},
        {"外周血管征：", {"BVsign"}},
        {"腹部 （视、触、叩、听）：", {"Abodomen1", "Abodomen2", "Abodomen3", "Abodomen4"}},
        {"肛门及外生殖器：", {"Anal"}},
        {"脊柱：", {"vertcol"}},
        {"四肢：", {"Limbs"}},
        {"神经反射：", {"NSystem"}},
    };
    // Each group takes an 18-pixel caption line, 25 pixels for each field and 4 pixels after. For
    // example, the chest group moves y from 6 to 6 + 18 + 4×25 + 4 = 128, where the heart caption
    // goes.
    int y = 6;
    for (const Group &group : groups) {
        FieldFactory::label(nextLabelName(), QString::fromUtf8(group.caption), sheet, 8, y);
        y += 18;
        for (const char *name : group.columns) {
            fields.field(QString::fromLatin1(name), sheet, QRect(8, y, 405, 22));
            y += 25;
        }
        y += 4;
    }
    return sheet;
}

} // namespace tabsheets
