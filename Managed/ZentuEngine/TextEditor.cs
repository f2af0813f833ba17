using System;

namespace ZentuEngine
{
    // The editing state of the text control that has keyboard focus: the text, the cursor
    // and the other end of the selection (equal when nothing is selected), and the keys
    // and clicks that change them. Text fields and text areas keep one per control.
    public class TextEditor
    {
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        public Rect position;
        public bool multiline;
        public int controlID;
        public int pos;
        public int selectPos;
        // The horizontal place that up and down keep while they cross shorter lines.
        float m_GoalX = -1f;

        string text { get { return content.text ?? ""; } set { content.text = value; Clamp(); } }

        public bool hasSelection { get { return pos != selectPos; } }
        public string SelectedText
        {
            get
            {
                int from = Math.Min(pos, selectPos), to = Math.Max(pos, selectPos);
                return text.Substring(from, to - from);
            }
        }

        // The cursor and selection stay inside the text when it changed from outside.
        public void Clamp()
        {
            int length = (content.text ?? "").Length;
            pos = Math.Max(0, Math.Min(pos, length));
            selectPos = Math.Max(0, Math.Min(selectPos, length));
        }

        public bool DeleteSelection()
        {
            if (!hasSelection)
                return false;
            int from = Math.Min(pos, selectPos), to = Math.Max(pos, selectPos);
            text = text.Substring(0, from) + text.Substring(to);
            pos = selectPos = from;
            return true;
        }

        public void ReplaceSelection(string replacement)
        {
            DeleteSelection();
            text = text.Insert(pos, replacement);
            pos = selectPos = pos + replacement.Length;
            m_GoalX = -1f;
        }

        public void Insert(char c) { ReplaceSelection(c.ToString()); }

        public bool Backspace()
        {
            if (DeleteSelection())
                return true;
            if (pos == 0)
                return false;
            int at = pos - 1;
            text = text.Remove(at, 1);
            pos = selectPos = at;
            return true;
        }

        public bool Delete()
        {
            if (DeleteSelection())
                return true;
            if (pos >= text.Length)
                return false;
            text = text.Remove(pos, 1);
            return true;
        }

        public void SelectAll() { selectPos = 0; pos = text.Length; }
        public void SelectNone() { selectPos = pos; }

        void MoveTo(int index, bool select)
        {
            pos = Math.Max(0, Math.Min(index, text.Length));
            if (!select)
                selectPos = pos;
        }

        public void MoveLeft(bool select)
        {
            if (!select && hasSelection)
                MoveTo(Math.Min(pos, selectPos), false);
            else
                MoveTo(pos - 1, select);
            m_GoalX = -1f;
        }
        public void MoveRight(bool select)
        {
            if (!select && hasSelection)
                MoveTo(Math.Max(pos, selectPos), false);
            else
                MoveTo(pos + 1, select);
            m_GoalX = -1f;
        }

        // The start and end of the line the cursor is on (lines end at a newline).
        public void MoveLineStart(bool select)
        {
            int start = pos > 0 ? text.LastIndexOf('\n', pos - 1) + 1 : 0;
            MoveTo(start, select);
            m_GoalX = -1f;
        }
        public void MoveLineEnd(bool select)
        {
            int end = text.IndexOf('\n', pos);
            MoveTo(end < 0 ? text.Length : end, select);
            m_GoalX = -1f;
        }

        // One laid-out line up or down (wrapped lines count), through the style's own
        // cursor placement; past the first or last line the cursor goes to the text's end.
        public void MoveUp(bool select) { MoveVertically(-1, select); }
        public void MoveDown(bool select) { MoveVertically(1, select); }

        void MoveVertically(int direction, bool select)
        {
            Vector2 at = style.GetCursorPixelPosition(position, content, pos);
            if (m_GoalX < 0f)
                m_GoalX = at.x;
            float line = style.lineHeight;
            if (line <= 0f)
                line = 1f;
            Vector2 target = new Vector2(m_GoalX, at.y + direction * line + line * 0.5f);
            float goal = m_GoalX;
            if (direction < 0 && at.y - line < position.y + style.padding.top - 0.5f)
                MoveTo(0, select);
            else
                MoveTo(style.GetCursorStringIndex(position, content, target), select);
            m_GoalX = goal;
        }

        public void MoveCursorToPosition(Vector2 cursorPosition, bool select)
        {
            MoveTo(style.GetCursorStringIndex(position, content, cursorPosition), select);
            m_GoalX = -1f;
        }

        public void Copy()
        {
            if (hasSelection)
                GUIUtility.systemCopyBuffer = SelectedText;
        }
        public bool Cut()
        {
            if (!hasSelection)
                return false;
            Copy();
            return DeleteSelection();
        }
        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            if (!multiline)
                pasted = pasted.Replace("\r", "").Replace('\n', ' ');
            ReplaceSelection(pasted);
            return true;
        }

        // A key for the focused control: true when it was one of the editing keys
        // (the text may or may not have changed: compare it).
        public bool HandleKeyEvent(Event e)
        {
            bool select = e.shift;
            bool command = e.control || e.command;
            switch (e.keyCode)
            {
                case KeyCode.LeftArrow: MoveLeft(select); return true;
                case KeyCode.RightArrow: MoveRight(select); return true;
                case KeyCode.UpArrow: if (multiline) MoveUp(select); else MoveTo(0, select); return true;
                case KeyCode.DownArrow: if (multiline) MoveDown(select); else MoveTo(text.Length, select); return true;
                case KeyCode.Home: MoveLineStart(select); return true;
                case KeyCode.End: MoveLineEnd(select); return true;
                case KeyCode.Backspace: Backspace(); return true;
                case KeyCode.Delete: Delete(); return true;
            }
            if (command)
                switch (e.keyCode)
                {
                    case KeyCode.A: SelectAll(); return true;
                    case KeyCode.C: Copy(); return true;
                    case KeyCode.X: Cut(); return true;
                    case KeyCode.V: Paste(); return true;
                }
            return false;
        }
    }
}
