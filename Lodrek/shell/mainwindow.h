#pragma once

#include "companies/companylist.h"
#include "forms/mainforms.h"

#include <QMainWindow>
#include <QString>

class MainPage;
class PanelHost;

// The main window "Lodrek". Building it reads "Lodrek.cfg", restores the
// window placement and reopens the last company; destroying it stores the
// per-company settings and writes "Lodrek.cfg".
class Lodrek : public WithLodrekLayout<QMainWindow> {
    Q_OBJECT
public:
    // settingsFile: the program settings file, "Lodrek.cfg" in the current folder.
    explicit Lodrek(const QString &settingsFile = kSettingsFile);
    ~Lodrek() override;

    // Shows the window, normal or maximised as it was left.
    void OpenMain();
    // Builds the main page, runs company selection when no company is open,
    // and runs the program's loop until the window closes.
    void RunMainPage();

    PanelHost *host() const { return m_host; }
    MainPage *mainPage() const { return m_page; } // while RunMainPage runs

    // The window placement as stored in Params slot 0, and back.
    QString placementText() const;
    bool applyPlacement(const QString &text);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void openLastCompany();
    void storeSettings();

    QString m_settingsFile;
    PanelHost *m_host = nullptr;
    MainPage *m_page = nullptr;
    bool m_maximized = false;
};
