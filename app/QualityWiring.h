#pragma once
#include "quality/RecordReader.h"
#include "quality/Rule.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

class QMainWindow;
class RecordSession;
class TFormQuality;

// The record-quality checks in the main window: the rules read once at start (the ward
// server's shared copy, else quality.conf in the data folder; a refused file is said at once
// and the built-in rules stay in force), the tools menu's "病历质控…" (Quality1, F9) with its
// worklist window, and the marks of the patient list, read again every minute and whenever
// the trail shows a new change (a note signed here or on another desktop).
class QualityWiring : public QObject
{
    Q_OBJECT
public:
    // The key the ward server keeps its shared rules file under, among its settings.
    static const QString serverSetting;

    QualityWiring(QMainWindow *mainWindow, RecordSession *session, const QString &dataFolder);
    ~QualityWiring() override;

    const std::vector<quality::Rule> &rules() const { return m_reader->rules(); }
    TFormQuality *window() const { return m_window.get(); }
    // Reads every open record's worst state and shows it beside the beds. Store errors leave
    // the marks as they were (the next minute tries again).
    void refreshMarks();
    // Makes the record current and shows the tab of that object name, when the main window has it.
    void showRecord(qint64 recordId, const QString &tab);

private:
    void loadRules(const QString &dataFolder);
    void addMenuItem();
    void pollTrail();

    QMainWindow *m_mainWindow;
    RecordSession *m_session;
    std::unique_ptr<quality::RecordReader> m_reader;
    // The marks' own reader: it reads the records the list shows alone, so that a file whose
    // records were never archived does not have every one of them read each minute.
    std::unique_ptr<quality::RecordReader> m_markReader;
    std::unique_ptr<TFormQuality> m_window;
    QTimer m_minute;
    QTimer m_trailPoll;
    QString m_lastChange;
};
