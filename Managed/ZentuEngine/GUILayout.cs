using System;
using System.Collections.Generic;

namespace ZentuEngine
{
    // A size rule for one laid-out control.
    public sealed class GUILayoutOption
    {
        internal enum Type { FixedWidth, FixedHeight, MinWidth, MaxWidth, MinHeight, MaxHeight, ExpandWidth, ExpandHeight }
        internal Type type;
        internal float value;
        internal GUILayoutOption(Type type, float value) { this.type = type; this.value = value; }
    }

    // The laid-out controls: each asks GUILayoutUtility for the next place in the group
    // it is in, so that the same calls in the same order give the same places in every event.
    public class GUILayout
    {
        public static GUILayoutOption Width(float width) { return new GUILayoutOption(GUILayoutOption.Type.FixedWidth, width); }
        public static GUILayoutOption Height(float height) { return new GUILayoutOption(GUILayoutOption.Type.FixedHeight, height); }
        public static GUILayoutOption MinWidth(float width) { return new GUILayoutOption(GUILayoutOption.Type.MinWidth, width); }
        public static GUILayoutOption MinHeight(float height) { return new GUILayoutOption(GUILayoutOption.Type.MinHeight, height); }
        public static GUILayoutOption MaxWidth(float width) { return new GUILayoutOption(GUILayoutOption.Type.MaxWidth, width); }
        public static GUILayoutOption MaxHeight(float height) { return new GUILayoutOption(GUILayoutOption.Type.MaxHeight, height); }
        public static GUILayoutOption ExpandWidth(bool expand) { return new GUILayoutOption(GUILayoutOption.Type.ExpandWidth, expand ? 1f : 0f); }
        public static GUILayoutOption ExpandHeight(bool expand) { return new GUILayoutOption(GUILayoutOption.Type.ExpandHeight, expand ? 1f : 0f); }

        public static void Label(string text, params GUILayoutOption[] options) { Label(GUIContent.Temp(text), GUI.skin.label, options); }
        public static void Label(string text, GUIStyle style, params GUILayoutOption[] options) { Label(GUIContent.Temp(text), style, options); }
        public static void Label(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { GUI.Label(GUILayoutUtility.GetRect(content, style, options), content, style); }
        public static void Box(string text, params GUILayoutOption[] options) { Box(GUIContent.Temp(text), GUI.skin.box, options); }
        public static void Box(string text, GUIStyle style, params GUILayoutOption[] options) { Box(GUIContent.Temp(text), style, options); }
        public static void Box(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { GUI.Box(GUILayoutUtility.GetRect(content, style, options), content, style); }
        public static bool Button(string text, params GUILayoutOption[] options) { return Button(GUIContent.Temp(text), GUI.skin.button, options); }
        public static bool Button(string text, GUIStyle style, params GUILayoutOption[] options) { return Button(GUIContent.Temp(text), style, options); }
        public static bool Button(GUIContent content, GUIStyle style, params GUILayoutOption[] options) { return GUI.Button(GUILayoutUtility.GetRect(content, style, options), content, style); }
        public static bool Toggle(bool value, string text, params GUILayoutOption[] options) { return Toggle(value, GUIContent.Temp(text), GUI.skin.toggle, options); }
        public static bool Toggle(bool value, GUIContent content, GUIStyle style, params GUILayoutOption[] options) { return GUI.Toggle(GUILayoutUtility.GetRect(content, style, options), value, content, style); }
        public static string TextField(string text, params GUILayoutOption[] options) { return TextField(text, -1, GUI.skin.textField, options); }
        public static string TextField(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.TextField(GUILayoutUtility.GetRect(GUIContent.Temp(text != null && text.Length > 0 ? text : " "), style, options), text, maxLength, style);
        }
        public static string TextArea(string text, params GUILayoutOption[] options) { return TextArea(text, -1, GUI.skin.textArea, options); }
        public static string TextArea(string text, int maxLength, params GUILayoutOption[] options) { return TextArea(text, maxLength, GUI.skin.textArea, options); }
        public static string TextArea(string text, GUIStyle style, params GUILayoutOption[] options) { return TextArea(text, -1, style, options); }
        // As tall as its wrapped lines at the width it is given.
        public static string TextArea(string text, int maxLength, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.TextArea(GUILayoutUtility.GetRect(GUIContent.Temp(text != null && text.Length > 0 ? text : " "), style, options), text, maxLength, style);
        }

        public static Vector2 BeginScrollView(Vector2 scrollPosition, params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, false, false, GUI.skin.horizontalScrollbar, GUI.skin.verticalScrollbar, GUI.skin.scrollView, options);
        }
        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical, params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, alwaysShowHorizontal, alwaysShowVertical, GUI.skin.horizontalScrollbar, GUI.skin.verticalScrollbar, GUI.skin.scrollView, options);
        }
        public static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, false, false, horizontalScrollbar, verticalScrollbar, GUI.skin.scrollView, options);
        }
        public static Vector2 BeginScrollView(Vector2 scrollPosition, GUIStyle style, params GUILayoutOption[] options)
        {
            return BeginScrollView(scrollPosition, false, false, GUI.skin.horizontalScrollbar, GUI.skin.verticalScrollbar, style, options);
        }
        // Its content is laid out as a column as wide and tall as it needs; the view takes
        // the place the layout gives it (it stretches both ways unless told otherwise)
        // and shows the content through it with bars where it does not fit.
        public static Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
            GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar, GUIStyle background, params GUILayoutOption[] options)
        {
            GUIScrollGroup g = GUILayoutUtility.BeginScrollGroup(alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background, options);
            return GUI.BeginScrollView(g.rect, scrollPosition, new Rect(0f, 0f, g.contentWidth, g.contentHeight),
                alwaysShowHorizontal, alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
        }
        public static void EndScrollView()
        {
            GUILayoutUtility.EndGroup();
            GUI.EndScrollView();
        }

        public static float HorizontalSlider(float value, float leftValue, float rightValue, params GUILayoutOption[] options)
        {
            GUIStyle slider = GUI.skin.horizontalSlider;
            Rect place = GUILayoutUtility.GetRect(new GUIContent(""), slider, options);
            return GUI.HorizontalSlider(place, value, leftValue, rightValue, slider, GUI.skin.horizontalSliderThumb);
        }
        public static void Space(float pixels) { GUILayoutUtility.Space(pixels); }
        // Takes what is left of the group's length, shared with the group's other stretching entries.
        public static void FlexibleSpace() { GUILayoutUtility.FlexibleSpace(); }

        public static void BeginHorizontal(params GUILayoutOption[] options) { GUILayoutUtility.BeginGroup(false, GUIStyle.none, options); }
        public static void BeginHorizontal(GUIStyle style, params GUILayoutOption[] options) { GUILayoutUtility.BeginGroup(false, style, options); }
        public static void EndHorizontal() { GUILayoutUtility.EndGroup(); }
        public static void BeginVertical(params GUILayoutOption[] options) { GUILayoutUtility.BeginGroup(true, GUIStyle.none, options); }
        public static void BeginVertical(GUIStyle style, params GUILayoutOption[] options) { GUILayoutUtility.BeginGroup(true, style, options); }
        public static void EndVertical() { GUILayoutUtility.EndGroup(); }

        public static void BeginArea(Rect screenRect) { GUI.BeginGroup(screenRect); GUILayoutUtility.BeginArea(screenRect); }
        public static void BeginArea(Rect screenRect, string text) { GUI.BeginGroup(screenRect, GUIContent.Temp(text), GUI.skin.box); GUILayoutUtility.BeginArea(screenRect); }
        public static void EndArea() { GUILayoutUtility.EndArea(); GUI.EndGroup(); }

        // A window whose contents are laid out; it grows to hold them.
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, string text, params GUILayoutOption[] options)
        {
            return GUI.DoWindow(id, screenRect, func, GUIContent.Temp(text), GUI.skin.window, true);
        }
        public static Rect Window(int id, Rect screenRect, GUI.WindowFunction func, GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            return GUI.DoWindow(id, screenRect, func, content, style, true);
        }
    }


    // One laid-out control or space: its size limits and, after the layout, its place.
    internal class GUILayoutEntry
    {
        internal static readonly RectOffset s_NoMargin = new RectOffset();
        internal const float kInfinite = 1e30f;

        public float minWidth, maxWidth, minHeight, maxHeight;
        public bool stretchWidth, stretchHeight;
        public Rect rect = new Rect(0f, 0f, 1f, 1f);
        public RectOffset margin = s_NoMargin;
        public GUIStyle style;
        public GUIContent content;   // kept only when the height follows the width
        float m_OptionMinHeight, m_OptionMaxHeight;   // height limits asked for, kept for such entries

        internal void ApplyOptions(GUILayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (GUILayoutOption option in options)
                switch (option.type)
                {
                    case GUILayoutOption.Type.FixedWidth: minWidth = maxWidth = option.value; stretchWidth = false; break;
                    case GUILayoutOption.Type.FixedHeight: minHeight = maxHeight = option.value; stretchHeight = false; content = null; break;
                    case GUILayoutOption.Type.MinWidth: minWidth = option.value; maxWidth = Math.Max(maxWidth, minWidth); break;
                    case GUILayoutOption.Type.MaxWidth: maxWidth = option.value; minWidth = Math.Min(minWidth, maxWidth); stretchWidth = false; break;
                    case GUILayoutOption.Type.MinHeight: minHeight = m_OptionMinHeight = option.value; maxHeight = Math.Max(maxHeight, minHeight); break;
                    case GUILayoutOption.Type.MaxHeight: maxHeight = m_OptionMaxHeight = option.value; minHeight = Math.Min(minHeight, maxHeight); stretchHeight = false; break;
                    case GUILayoutOption.Type.ExpandWidth: stretchWidth = option.value != 0f; break;
                    case GUILayoutOption.Type.ExpandHeight: stretchHeight = option.value != 0f; break;
                }
        }

        public virtual void CalcWidth() {}
        public virtual void CalcHeight()
        {
            if (content == null)
                return;
            float height = style.CalcHeight(content, rect.width);
            if (m_OptionMaxHeight > 0f)
                height = Math.Min(height, m_OptionMaxHeight);
            minHeight = maxHeight = Math.Max(height, m_OptionMinHeight);
        }
        public virtual void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = Math.Max(minWidth, stretchWidth ? width : Math.Min(width, maxWidth));
        }
        public virtual void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = Math.Max(minHeight, stretchHeight ? height : Math.Min(height, maxHeight));
        }
    }

    // A row (horizontal) or a column of entries, laid out in four steps: widths from the
    // leaves up, places across from the top down, then heights, then places down.
    internal class GUILayoutGroup : GUILayoutEntry
    {
        public readonly List<GUILayoutEntry> entries = new List<GUILayoutEntry>();
        public bool isVertical = true;
        public int cursor;
        public RectOffset padding = s_NoMargin;

        public GUILayoutEntry Next()
        {
            return cursor < entries.Count ? entries[cursor++] : null;
        }

        public override void CalcWidth()
        {
            float sum = 0f, most = 0f;
            foreach (GUILayoutEntry e in entries)
            {
                e.CalcWidth();
                float outer = e.minWidth + e.margin.horizontal;
                sum += outer;
                most = Math.Max(most, outer);
            }
            minWidth = Math.Max(minWidth, (isVertical ? most : sum) + padding.horizontal);
            maxWidth = Math.Max(maxWidth, minWidth);
        }

        public override void SetHorizontal(float x, float width)
        {
            base.SetHorizontal(x, width);
            PlaceAcross(true);
        }

        public override void CalcHeight()
        {
            float sum = 0f, most = 0f;
            foreach (GUILayoutEntry e in entries)
            {
                e.CalcHeight();
                float outer = e.minHeight + e.margin.vertical;
                sum += outer;
                most = Math.Max(most, outer);
            }
            minHeight = Math.Max(minHeight, (isVertical ? sum : most) + padding.vertical);
            maxHeight = Math.Max(maxHeight, minHeight);
        }

        public override void SetVertical(float y, float height)
        {
            base.SetVertical(y, height);
            PlaceAcross(false);
        }

        // The entries along one axis: side by side when the group runs that way (the
        // room left over shared by those that stretch), else each given the full span.
        protected void PlaceAcross(bool horizontal)
        {
            PlaceAcross(horizontal, horizontal ? rect.x + padding.left : rect.y + padding.top,
                horizontal ? rect.width - padding.horizontal : rect.height - padding.vertical);
        }

        protected void PlaceAcross(bool horizontal, float start, float span)
        {
            bool along = horizontal != isVertical;
            if (!along)
            {
                foreach (GUILayoutEntry e in entries)
                    if (horizontal)
                        e.SetHorizontal(start + e.margin.left, span - e.margin.horizontal);
                    else
                        e.SetVertical(start + e.margin.top, span - e.margin.vertical);
                return;
            }
            // The room left over goes first to entries that may grow towards their
            // maximum (wrapped text), then in equal shares to those that stretch.
            float used = 0f, growRoom = 0f;
            int stretching = 0;
            foreach (GUILayoutEntry e in entries)
            {
                used += horizontal ? e.minWidth + e.margin.horizontal : e.minHeight + e.margin.vertical;
                if (horizontal ? e.stretchWidth : e.stretchHeight)
                    stretching++;
                else
                    growRoom += Math.Max(0f, horizontal ? e.maxWidth - e.minWidth : e.maxHeight - e.minHeight);
            }
            float left = Math.Max(0f, span - used);
            float grown = growRoom > 0f ? Math.Min(1f, left / growRoom) : 0f;
            left -= growRoom * grown;
            float share = stretching > 0 ? left / stretching : 0f;
            float at = start;
            foreach (GUILayoutEntry e in entries)
                if (horizontal)
                {
                    at += e.margin.left;
                    e.SetHorizontal(at, e.minWidth + (e.stretchWidth ? share : Math.Max(0f, e.maxWidth - e.minWidth) * grown));
                    at += e.rect.width + e.margin.right;
                }
                else
                {
                    at += e.margin.top;
                    e.SetVertical(at, e.minHeight + (e.stretchHeight ? share : Math.Max(0f, e.maxHeight - e.minHeight) * grown));
                    at += e.rect.height + e.margin.bottom;
                }
        }

        // A root: laid out into a place of its own whatever its entries ask.
        public void LayoutInto(Rect place)
        {
            minWidth = maxWidth = minHeight = maxHeight = 0f;
            CalcWidth();
            rect.x = place.x;
            rect.width = place.width;
            PlaceAcross(true);
            CalcHeight();
            rect.y = place.y;
            rect.height = place.height;
            PlaceAcross(false);
        }
    }

    // A scroll view's content: a column laid out at the size it needs (at least the view's
    // inside), inside a view whose own size comes from its options and its parent. The
    // content's places are in the content's own space, which the view moves.
    internal sealed class GUIScrollGroup : GUILayoutGroup
    {
        public bool alwaysH, alwaysV, needH, needV;
        public float hThickness, vThickness;
        public float contentWidth, contentHeight;
        float m_ContentMinWidth, m_ContentMinHeight;
        float m_OptionMinWidth, m_OptionMaxWidth, m_OptionMinHeight, m_OptionMaxHeight;

        // After the options are applied: what they asked for, before the content adds to it.
        public void KeepOptions()
        {
            m_OptionMinWidth = minWidth; m_OptionMaxWidth = maxWidth;
            m_OptionMinHeight = minHeight; m_OptionMaxHeight = maxHeight;
        }

        public override void CalcWidth()
        {
            minWidth = maxWidth = 0f;
            base.CalcWidth();
            m_ContentMinWidth = minWidth;
            minWidth = m_OptionMinWidth;
            maxWidth = m_OptionMaxWidth > 0f ? m_OptionMaxWidth : Math.Max(minWidth, m_ContentMinWidth + (alwaysV ? vThickness : 0f));
        }

        public override void SetHorizontal(float x, float width)
        {
            rect.x = x;
            rect.width = Math.Max(minWidth, stretchWidth ? width : Math.Min(width, maxWidth));
            // The vertical bar is not known before the heights: guessed here, put right in SetVertical.
            needV = alwaysV;
            PlaceContentAcross();
        }

        void PlaceContentAcross()
        {
            contentWidth = Math.Max(m_ContentMinWidth, rect.width - (needV ? vThickness : 0f));
            PlaceAcross(true, padding.left, contentWidth - padding.horizontal);
        }

        public override void CalcHeight()
        {
            float width = rect.width;
            minHeight = maxHeight = 0f;
            base.CalcHeight();
            m_ContentMinHeight = minHeight;
            needH = alwaysH || m_ContentMinWidth > width - (needV ? vThickness : 0f);
            minHeight = m_OptionMinHeight;
            maxHeight = m_OptionMaxHeight > 0f ? m_OptionMaxHeight : Math.Max(minHeight, m_ContentMinHeight + (needH ? hThickness : 0f));
        }

        public override void SetVertical(float y, float height)
        {
            rect.y = y;
            rect.height = Math.Max(minHeight, stretchHeight ? height : Math.Min(height, maxHeight));
            bool v = alwaysV || m_ContentMinHeight > rect.height - (needH ? hThickness : 0f);
            if (v != needV)
            {
                // The bar narrows the content: its wrapped entries may grow taller.
                needV = v;
                PlaceContentAcross();
                float savedMin = minHeight, savedMax = maxHeight;
                minHeight = maxHeight = 0f;
                base.CalcHeight();
                m_ContentMinHeight = minHeight;
                minHeight = savedMin;
                maxHeight = savedMax;
            }
            needH = alwaysH || m_ContentMinWidth > rect.width - (needV ? vThickness : 0f);
            contentHeight = Math.Max(m_ContentMinHeight, rect.height - (needH ? hThickness : 0f));
            PlaceAcross(false, padding.top, contentHeight - padding.vertical);
        }
    }

    // Where laid-out controls go. In the Layout event each call records an entry in the
    // current group; once the behaviour's OnGUI is done the groups are laid out, and in
    // every later event of the frame the same calls in the same order are handed the
    // places worked out for them.
    public class GUILayoutUtility
    {
        internal sealed class LayoutCache
        {
            public readonly List<GUILayoutGroup> roots = new List<GUILayoutGroup>();
            public readonly List<Rect> rootPlaces = new List<Rect>();
            public readonly Stack<GUILayoutGroup> groups = new Stack<GUILayoutGroup>();
            public int nextRoot;
            public bool reportedMismatch;
            public int lastPass;
        }

        // Counts the dispatcher's Layout passes; an owner not seen for a while (a destroyed
        // behaviour) loses its groups.
        static int s_LayoutPass;
        const int kPassesKept = 100;

        internal static void ForgetUnusedOwners()
        {
            ++s_LayoutPass;
            List<int> gone = null;
            foreach (KeyValuePair<int, LayoutCache> entry in s_Caches)
                if (s_LayoutPass - entry.Value.lastPass > kPassesKept)
                    (gone ?? (gone = new List<int>())).Add(entry.Key);
            if (gone != null)
                foreach (int owner in gone)
                    s_Caches.Remove(owner);
        }

        static readonly Rect s_DummyRect = new Rect(0f, 0f, 1f, 1f);
        static readonly Dictionary<int, LayoutCache> s_Caches = new Dictionary<int, LayoutCache>();
        static LayoutCache s_Current = new LayoutCache();

        static bool IsLayout { get { return Event.current != null && Event.current.type == EventType.Layout; } }

        // The start of an OnGUI call: the owner's groups, new in the Layout event.
        internal static void Begin(int ownerID)
        {
            LayoutCache cache;
            if (!s_Caches.TryGetValue(ownerID, out cache))
            {
                cache = new LayoutCache();
                s_Caches[ownerID] = cache;
            }
            cache.lastPass = s_LayoutPass;
            Select(cache, new Rect(0f, 0f, Screen.width, Screen.height));
        }

        // Makes cache current; a Layout event starts it again with one root at place.
        internal static LayoutCache Select(LayoutCache cache, Rect place)
        {
            LayoutCache previous = s_Current;
            s_Current = cache;
            cache.groups.Clear();
            cache.nextRoot = 0;
            if (IsLayout)
            {
                cache.roots.Clear();
                cache.rootPlaces.Clear();
                cache.reportedMismatch = false;
                AddRoot(place);
            }
            else
            {
                // A control met without a recorded root is reported when it asks for its place.
                GUILayoutGroup main = cache.roots.Count > 0 ? cache.roots[0] : new GUILayoutGroup();
                main.cursor = 0;
                cache.groups.Push(main);
                cache.nextRoot = 1;
            }
            return previous;
        }

        internal static void Restore(LayoutCache previous) { s_Current = previous; }

        // After the Layout event's OnGUI: every root laid out into its place.
        internal static void Layout()
        {
            for (int i = 0; i < s_Current.roots.Count; ++i)
                s_Current.roots[i].LayoutInto(s_Current.rootPlaces[i]);
        }

        internal static void SetFirstRootPlace(Rect place)
        {
            if (s_Current.rootPlaces.Count > 0)
                s_Current.rootPlaces[0] = place;
        }

        // The size the first root's entries need (a window grows to it).
        internal static Vector2 RootMinimum()
        {
            if (s_Current.roots.Count == 0)
                return new Vector2(0f, 0f);
            GUILayoutGroup root = s_Current.roots[0];
            return new Vector2(root.minWidth, root.minHeight);
        }

        static GUILayoutGroup AddRoot(Rect place)
        {
            GUILayoutGroup root = new GUILayoutGroup();
            root.stretchWidth = root.stretchHeight = true;
            s_Current.roots.Add(root);
            s_Current.rootPlaces.Add(place);
            s_Current.groups.Push(root);
            return root;
        }

        static void EnterRoot()
        {
            GUILayoutGroup root = s_Current.nextRoot < s_Current.roots.Count ? s_Current.roots[s_Current.nextRoot] : null;
            s_Current.nextRoot++;
            if (root == null)
            {
                Mismatch();
                root = new GUILayoutGroup();
            }
            root.cursor = 0;
            s_Current.groups.Push(root);
        }

        static void Mismatch()
        {
            if (s_Current.reportedMismatch)
                return;
            s_Current.reportedMismatch = true;
            Debug.LogError("GUILayout: the " + (Event.current != null ? Event.current.type.ToString() : "") +
                " event met other laid-out controls than the Layout event recorded; those controls are given no place");
        }

        static GUILayoutGroup Top
        {
            get
            {
                if (s_Current.groups.Count == 0)
                    s_Current.groups.Push(new GUILayoutGroup());
                return s_Current.groups.Peek();
            }
        }

        // The next recorded entry of the current group, or null after a mismatch.
        static GUILayoutEntry NextEntry(bool wantGroup)
        {
            GUILayoutEntry entry = Top.Next();
            if (entry == null || (entry is GUILayoutGroup) != wantGroup)
            {
                Mismatch();
                return null;
            }
            return entry;
        }

        internal static void BeginArea(Rect screenRect)
        {
            if (IsLayout)
                AddRoot(new Rect(0f, 0f, screenRect.width, screenRect.height));
            else
                EnterRoot();
        }

        internal static void EndArea()
        {
            if (s_Current.groups.Count > 1)
                s_Current.groups.Pop();
        }

        internal static void BeginGroup(bool vertical, GUIStyle style, GUILayoutOption[] options)
        {
            if (IsLayout)
            {
                GUILayoutGroup g = new GUILayoutGroup();
                g.isVertical = vertical;
                g.stretchWidth = true;
                g.maxWidth = g.maxHeight = 0f;
                g.style = style;
                if (style != null && style != GUIStyle.none)
                {
                    g.margin = style.margin;
                    g.padding = style.padding;
                }
                g.ApplyOptions(options);
                Top.entries.Add(g);
                s_Current.groups.Push(g);
                return;
            }
            GUILayoutGroup found = NextEntry(true) as GUILayoutGroup;
            if (found == null)
                found = new GUILayoutGroup();
            found.cursor = 0;
            s_Current.groups.Push(found);
            if (found.style != null && found.style != GUIStyle.none && Event.current.type == EventType.Repaint)
                found.style.Draw(found.rect, GUIContent.none, false, false, false, false);
        }

        internal static GUIScrollGroup BeginScrollGroup(bool alwaysH, bool alwaysV, GUIStyle horizontalScrollbar, GUIStyle verticalScrollbar,
            GUIStyle background, GUILayoutOption[] options)
        {
            if (IsLayout)
            {
                GUIScrollGroup g = new GUIScrollGroup();
                g.isVertical = true;
                g.stretchWidth = g.stretchHeight = true;
                g.maxWidth = g.maxHeight = 0f;
                g.alwaysH = alwaysH;
                g.alwaysV = alwaysV;
                g.hThickness = GUI.ScrollbarThickness(horizontalScrollbar, true);
                g.vThickness = GUI.ScrollbarThickness(verticalScrollbar, false);
                if (background != null && background != GUIStyle.none)
                {
                    g.margin = background.margin;
                    g.padding = background.padding;
                }
                g.ApplyOptions(options);
                g.KeepOptions();
                Top.entries.Add(g);
                s_Current.groups.Push(g);
                return g;
            }
            GUIScrollGroup found = NextEntry(true) as GUIScrollGroup;
            if (found == null)
                found = new GUIScrollGroup();
            found.cursor = 0;
            s_Current.groups.Push(found);
            return found;
        }

        internal static void EndGroup()
        {
            if (s_Current.groups.Count > 1)
                s_Current.groups.Pop();
        }

        static void AddEntry(GUILayoutEntry entry)
        {
            Top.entries.Add(entry);
        }

        internal static void Space(float pixels)
        {
            if (!IsLayout)
            {
                NextEntry(false);
                return;
            }
            GUILayoutEntry e = new GUILayoutEntry();
            if (Top.isVertical)
                e.minHeight = e.maxHeight = pixels;
            else
                e.minWidth = e.maxWidth = pixels;
            AddEntry(e);
        }

        internal static void FlexibleSpace()
        {
            if (!IsLayout)
            {
                NextEntry(false);
                return;
            }
            GUILayoutEntry e = new GUILayoutEntry();
            if (Top.isVertical)
                e.stretchHeight = true;
            else
                e.stretchWidth = true;
            AddEntry(e);
        }

        // The place of the next control of that content and style.
        public static Rect GetRect(GUIContent content, GUIStyle style, params GUILayoutOption[] options)
        {
            if (!IsLayout)
            {
                GUILayoutEntry found = NextEntry(false);
                return found != null ? found.rect : s_DummyRect;
            }
            Vector2 size = style.CalcSize(content);
            GUILayoutEntry e = new GUILayoutEntry();
            e.style = style;
            e.margin = style.margin;
            e.minWidth = e.maxWidth = size.x;
            // Wrapped text may be as narrow as its longest word.
            if (style.isHeightDependantOnWidth && content != null && style.fixedWidth == 0f)
            {
                float narrowest, widest;
                style.CalcMinMaxWidth(content, out narrowest, out widest);
                e.minWidth = Math.Min(narrowest, size.x);
            }
            e.minHeight = e.maxHeight = size.y;
            e.stretchWidth = style.stretchWidth && style.fixedWidth == 0f;
            e.stretchHeight = style.stretchHeight && style.fixedHeight == 0f;
            if (style.isHeightDependantOnWidth && content != null)
                e.content = new GUIContent(content);
            e.ApplyOptions(options);
            AddEntry(e);
            return s_DummyRect;
        }

        public static Rect GetRect(float width, float height, params GUILayoutOption[] options)
        {
            if (!IsLayout)
            {
                GUILayoutEntry found = NextEntry(false);
                return found != null ? found.rect : s_DummyRect;
            }
            GUILayoutEntry e = new GUILayoutEntry();
            e.minWidth = e.maxWidth = width;
            e.minHeight = e.maxHeight = height;
            e.ApplyOptions(options);
            AddEntry(e);
            return s_DummyRect;
        }
    }
}
