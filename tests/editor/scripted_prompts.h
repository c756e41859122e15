// The editor windows' prompts answered from a script: each question is recorded and given
// the next answer queued for its kind (a question with no answer queued counts as
// cancelled and fails the test). Installed for the life of the object.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "editor/editor_prompts.h"
#include "editor/property_name_dlg.h"

class NbScriptedPrompts : public NbEditorPrompts {
public:
    struct Question {
        std::string Kind; // "message", "text", "choice", "file", "name"
        std::string Text;
        std::string Caption;
        long Style = 0;
        std::vector<std::string> Choices;
        std::string Initial;
    };

    NbScriptedPrompts() { Previous = SetEditorPrompts(this); }
    ~NbScriptedPrompts() override { SetEditorPrompts(Previous); }

    int Message(const wxString& text, const wxString& caption, long style) override
    {
        Asked.push_back({ "message", Utf8(text), Utf8(caption), style, {}, {} });
        return Take(MessageAnswers, "message", wxCANCEL);
    }
    wxString TextFromUser(
        const wxString& message, const wxString& caption, const wxString& initial) override
    {
        Asked.push_back({ "text", Utf8(message), Utf8(caption), 0, {}, Utf8(initial) });
        return wxString::FromUTF8(Take(TextAnswers, "text", std::string()));
    }
    int SingleChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
        wxWindow*) override
    {
        Question question { "choice", Utf8(message), Utf8(caption), 0, {}, {} };
        for (const wxString& choice : choices)
            question.Choices.push_back(Utf8(choice));
        Asked.push_back(question);
        // Answers name the entry to pick by its text; "" cancels.
        const std::string wanted = Take(ChoiceAnswers, "choice", std::string());
        for (size_t i = 0; i < question.Choices.size(); ++i)
            if (!wanted.empty() && question.Choices[i] == wanted)
                return static_cast<int>(i);
        if (!wanted.empty())
            ADD_FAILURE() << "no entry " << wanted << " to choose";
        return -1;
    }
    wxString OpenFile(const wxString& title, const wxString& defaultName, const wxString&,
        const wxString&, wxWindow*) override
    {
        Asked.push_back({ "file", Utf8(title), std::string(), 0, {}, Utf8(defaultName) });
        return wxString::FromUTF8(Take(FileAnswers, "file", std::string()));
    }
    int PropertyName(NbPropertyNameDlg& dialog) override
    {
        Asked.push_back({ "name", Utf8(dialog.GetTitle()), std::string(), 0, {},
            Utf8(dialog.NameField->GetValue()) + "|"
                + std::to_string(dialog.IndexField->GetValue()) });
        if (NameAnswers.empty()) {
            ADD_FAILURE() << "unexpected property name dialog";
            return wxID_CANCEL;
        }
        auto answer = NameAnswers.front();
        NameAnswers.pop_front();
        return answer(dialog);
    }

    std::deque<int> MessageAnswers;
    std::deque<std::string> TextAnswers;
    std::deque<std::string> ChoiceAnswers;
    std::deque<std::string> FileAnswers;
    // Each fills the dialog's fields as a user would and answers its end code.
    std::deque<std::function<int(NbPropertyNameDlg&)>> NameAnswers;
    std::vector<Question> Asked;

private:
    static std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
    template <typename T> T Take(std::deque<T>& answers, const char* kind, T none)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected " << kind << " prompt";
            return none;
        }
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }

    NbEditorPrompts* Previous = nullptr;
};
