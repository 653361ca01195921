#pragma once
// Translates the texts of a form and everything on it through the catalogue of the stored
// language: labels, buttons, check boxes, group boxes, tab texts, combo items, window titles,
// tool tips and menu actions. Values typed by the user (edit texts) are left alone.

class QWidget;

void TranslateComponent(QWidget *Component);
