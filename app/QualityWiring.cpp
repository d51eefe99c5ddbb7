#include "app/QualityWiring.h"

#include "app/QualityColours.h"
#include "app/TFormQuality.h"
#include "quality/RulesFile.h"
#include "quality/Worklist.h"
#include "records/DBCtrlGrid.h"
#include "records/RecordSession.h"
#include "text/Error.h"
#include "ui/ErrorBox.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>

const QString QualityWiring::serverSetting = QStringLiteral("QualityRules");

namespace {
constexpr int minute = 60 * 1000;
constexpr int trailPoll = 5 * 1000;
} // namespace

QualityWiring::QualityWiring(QMainWindow *mainWindow, RecordSession *session, const QString &dataFolder)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_session(session)
{
    loadRules(dataFolder);
    m_window = std::make_unique<TFormQuality>([this] { return m_session->store(); }, m_reader.get());
    m_window->showRecord = [this](qint64 recordId, const QString &tab) { showRecord(recordId, tab); };
    addMenuItem();
    connect(&m_minute, &QTimer::timeout, this, &QualityWiring::refreshMarks);
    m_minute.start(minute);
    connect(&m_trailPoll, &QTimer::timeout, this, &QualityWiring::pollTrail);
    m_trailPoll.start(trailPoll);
    // Records added, archived or read again from other desktops.
    connect(m_session, &RecordSession::listChanged, this, &QualityWiring::refreshMarks);
    // Rows scrolled into view get their marks.
    if (auto *grid = m_mainWindow->findChild<DBCtrlGrid *>())
        connect(grid->scrollBar(), &QScrollBar::valueChanged, this, &QualityWiring::refreshMarks);
    pollTrail();
}

QualityWiring::~QualityWiring() = default;

void QualityWiring::loadRules(const QString &dataFolder)
{
    QString shared;
    try {
        shared = m_session->store()->setting(serverSetting);
    } catch (const Error &) {
        // A store without the setting reads the data folder's file.
    }
    const quality::LoadedRules loaded =
        shared.isEmpty() ? quality::loadRulesFile(dataFolder + quality::rulesFileName)
                         : quality::loadRulesText(shared.toUtf8(),
                                                  QStringLiteral("病区服务器上的 ") + quality::rulesFileName);
    m_reader = std::make_unique<quality::RecordReader>(loaded.rules);
    m_markReader = std::make_unique<quality::RecordReader>(loaded.rules);
    if (!loaded.refusal.isEmpty())
        runHandler([&loaded] { throw Error(loaded.refusal); });
}

void QualityWiring::addMenuItem()
{
    QMenu *tools = m_mainWindow->findChild<QMenu *>(QStringLiteral("Tools1"));
    if (!tools)
        return;
    auto *action = new QAction(QStringLiteral("病历质控…"), tools);
    action->setObjectName(QStringLiteral("Quality1"));
    action->setShortcut(QKeySequence(Qt::Key_F9));
    // The database's passphrase stays the last item of the menu.
    QAction *before = m_mainWindow->findChild<QAction *>(QStringLiteral("Passphrase1"));
    tools->insertAction(before && tools->actions().contains(before) ? before : nullptr, action);
    m_mainWindow->addAction(action);
    connect(action, &QAction::triggered, this, [this] { runHandler([this] { m_window->showWorklist(); }); });
}

void QualityWiring::pollTrail()
{
    if (!m_session->store())
        return;
    try {
        const QString last = m_session->store()->latestChangeTime();
        if (last == m_lastChange && !m_lastChange.isNull())
            return;
        m_lastChange = last.isNull() ? QStringLiteral("") : last;
    } catch (const Error &) {
        return;
    }
    refreshMarks();
}

void QualityWiring::refreshMarks()
{
    auto *grid = m_mainWindow->findChild<DBCtrlGrid *>();
    PatientStoreInterface *store = m_session->store();
    // The checks read records only to look at them (peekRecord): on the ward server the version
    // a stale save is found by stays the one the doctor is editing from.
    if (!grid || !store)
        return;
    try {
        // The open records among the rows in view.
        std::vector<qint64> shown;
        const int first = grid->firstVisibleRow();
        for (int row = first; row < std::min(m_session->rowCount(), first + DBCtrlGrid::visibleRows); ++row)
            if (m_session->rowId(row) != 0 && !m_session->isArchived(row))
                shown.push_back(m_session->rowId(row));
        QHash<qint64, QColor> marks;
        const QHash<qint64, quality::DeficitState> states =
            quality::worstStates(*store, *m_markReader, store->now(), shown);
        for (auto it = states.begin(); it != states.end(); ++it)
            marks.insert(it.key(), quality::stateColour(it.value()));
        grid->setDeadlineMarks(marks);
    } catch (const Error &) {
        // Unreadable now (the server away): the marks stay until the next try.
    }
}

void QualityWiring::showRecord(qint64 recordId, const QString &tab)
{
    auto rowOf = [this, recordId] {
        for (int row = 0; row < m_session->rowCount(); ++row)
            if (m_session->rowId(row) == recordId)
                return row;
        return -1;
    };
    int row = rowOf();
    if (row < 0) {
        m_session->refreshList();
        row = rowOf();
    }
    if (row < 0)
        throw Error(QStringLiteral("这份病历已不在病人列表中。"));
    m_session->moveTo(row);
    // The tab may not exist in this build of the window (the course record's): then the record
    // alone becomes current.
    auto *sheet = m_mainWindow->findChild<QWidget *>(tab);
    for (QWidget *parent = sheet ? sheet->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto *pages = qobject_cast<QTabWidget *>(parent)) {
            if (pages->indexOf(sheet) >= 0)
                pages->setCurrentWidget(sheet);
            break;
        }
    }
}
