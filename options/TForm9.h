#pragma once
#include "ui/SecondaryWindow.h"

#include <QList>
#include <functional>

class DropDownComboBox;
class InputMethodService;
class QLabel;
class QLineEdit;
class QPushButton;

// The Options dialog: the input method of the main window's Chinese entry fields, and
// the department and hospital names shown in the printed report's header. The input
// method lasts for the run; the two names are kept with the records (see `remember`), so
// that the header is right after a restart. The input-method box's text reaches the fields
// when the dialog closes, whichever way it is closed; the department changes only when an
// item is chosen, the hospital when its edit is left or the dialog closes.
class TForm9 : public SecondaryWindow
{
    Q_OBJECT
public:
    // The fields are looked up at every close, so the dialog may be built before the
    // main window's fields exist. The service is not owned and may be null (then the
    // input-method list stays empty).
    TForm9(InputMethodService *service, std::function<QList<QWidget *>()> fields);

    DropDownComboBox *comboBox7() const { return m_comboBox7; }
    DropDownComboBox *comboBox1() const { return m_comboBox1; }
    QPushButton *button2() const { return m_button2; }
    QLineEdit *editHospital() const { return m_editHospital; }

    // Names of the kept settings.
    static QString departmentSetting() { return QStringLiteral("Department"); }
    static QString hospitalSetting() { return QStringLiteral("Hospital"); }
    // Keeps a changed setting (name, value); unset, the change lasts for the run only.
    std::function<void(const QString &, const QString &)> remember;
    // Shows the kept names at start and makes them the run's values.
    void showKept(const QString &department, const QString &hospital);

    void ComboBox7DropDown();
    void ComboBox1Select(int index);
    void Button2Click();

protected:
    void onClose() override; // FormClose

private:
    void EditHospitalExit();

    InputMethodService *m_service;
    std::function<QList<QWidget *>()> m_fields;
    QLabel *m_label12 = nullptr;
    QLabel *m_label1 = nullptr;
    DropDownComboBox *m_comboBox7 = nullptr;
    DropDownComboBox *m_comboBox1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLineEdit *m_editHospital = nullptr;
    QPushButton *m_button2 = nullptr;
};
