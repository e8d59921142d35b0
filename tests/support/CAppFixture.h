#pragma once

#include "CScriptedUiServices.h"
#include "FrameCommands.h"
#include "app/CMainFrame.h"
#include "app/CTamselApp.h"
#include "base/CommandIds.h"
#include "canvas/CTamselView.h"
#include "model/CSettingsRecord.h"
#include "model/CTamselDoc.h"
#include "ui/ProfileSettings.h"

#include <QStringList>
#include <QTest>

#include <memory>

// Starts the application as main() does and waits until its main window is the active one.
inline void StartApp(std::unique_ptr<CTamselApp>& app,
                     const QStringList& arguments = {QStringLiteral("tamsel")})
{
    app = std::make_unique<CTamselApp>();
    QVERIFY(app->InitInstance(arguments));
    QVERIFY(QTest::qWaitForWindowActive(app->GetMainWnd()));
}

// What a test of the application's windows starts from, anew for every test: scripted UI
// services, an empty profile, a canvas zoom of 1, and the application once the test starts it.
// The test class derives from it and calls InitApp() in its init() and CleanupApp() in its
// cleanup().
class CAppFixture
{
protected:
    void InitApp()
    {
        ProfileSettings().clear(); // no recent files or preview pages of an earlier test
        g_fCanvasZoom = 1.0f;
        m_ui = std::make_unique<CScriptedUiServices>();
    }
    // The application goes first: its windows report to the services until they close.
    void CleanupApp()
    {
        m_app.reset();
        m_ui.reset();
    }
    void Start(const QStringList& arguments = {QStringLiteral("tamsel")})
    {
        StartApp(m_app, arguments);
    }

    CMainFrame* Main() const { return m_app->GetMainWnd(); }
    CTamselDoc* Doc() const { return Main()->GetActiveDocument(); }
    CTamselView* View() const { return Main()->GetActiveView(); }
    // The frame that "新建框架" opens from the main window.
    CMainFrame* NewFrame()
    {
        const auto before = m_app->GetFrames();
        Choose(Main(), ID_FILE_NEW_FRAME);
        for (CMainFrame* frame : m_app->GetFrames())
            if (!before.contains(frame))
                return frame;
        return nullptr;
    }

    std::unique_ptr<CScriptedUiServices> m_ui;
    std::unique_ptr<CTamselApp> m_app;
};
