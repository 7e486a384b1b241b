import type { AnyExtension, JSONContent, MarkdownToken } from '@tiptap/core';
import { Callout } from '../editor/extensions/callout';
import { Counter } from '../editor/extensions/counter';
import { Slider } from '../editor/extensions/slider';

/*
 * Markdown forms of the program's own blocks. Counters and sliders become one
 * readable line each, tagged by a trailing HTML comment that Markdown viewers
 * hide ("Deaths: 12 / 20 <!-- counter -->"); callouts become block quotes
 * opened by an alert marker ("> [!TIP]"), as GitHub and others draw them.
 * The tag is what tells such a line from an ordinary one on the way back.
 */

const NUMBER = String.raw`-?\d+(?:\.\d+)?`;
const COUNTER_LINE = new RegExp(String.raw`^([^\n]*?): (${NUMBER})(?: / (${NUMBER}))? <!-- counter -->[ \t]*(?:\n|$)`);
const SLIDER_LINE = new RegExp(
  String.raw`^([^\n]*?): (${NUMBER})(?: ([^\n]*?))? \((${NUMBER}) to (${NUMBER})\) <!-- slider -->[ \t]*(?:\n|$)`,
);
const CALLOUT_START = /^ {0,3}> ?\[!(\w+)\][ \t]*(?:\n|$)/;

/** Alert markers and the callout variant each stands for. */
const MARKER_VARIANTS: Record<string, string> = {
  note: 'info',
  info: 'info',
  important: 'info',
  tip: 'tip',
  hint: 'tip',
  warning: 'warning',
  caution: 'warning',
  danger: 'warning',
};
const VARIANT_MARKERS: Record<string, string> = { info: 'NOTE', tip: 'TIP', warning: 'WARNING' };

/** Attribute carried only while a counter's value travels to or from Markdown. */
export const COUNTER_VALUE_ATTR = 'value';

/** Where a block of this pattern could start in the text: lets it interrupt a paragraph. */
const lineStart = (pattern: RegExp) => {
  const anywhere = new RegExp(pattern.source, 'm');
  return (src: string) => anywhere.exec(src)?.index ?? -1;
};

function formatNumber(value: unknown, fallback: number): string {
  return String(typeof value === 'number' && Number.isFinite(value) ? value : fallback);
}

const CounterMarkdown = Counter.extend({
  markdownTokenizer: {
    name: 'counter',
    level: 'block',
    start: lineStart(COUNTER_LINE),
    tokenize(src) {
      const match = COUNTER_LINE.exec(src);
      if (!match) return undefined;
      return { type: 'counter', raw: match[0], label: match[1], value: Number(match[2]), target: match[3] };
    },
  },
  parseMarkdown(token: MarkdownToken, helpers) {
    const target = token.target === undefined ? null : Math.max(1, Math.trunc(Number(token.target)));
    return helpers.createNode('counter', { label: token.label, target, [COUNTER_VALUE_ATTR]: token.value });
  },
  renderMarkdown(node: JSONContent) {
    const attrs = node.attrs ?? {};
    const goal = attrs.target === null || attrs.target === undefined ? '' : ` / ${formatNumber(attrs.target, 1)}`;
    return `${attrs.label ?? ''}: ${formatNumber(attrs[COUNTER_VALUE_ATTR], 0)}${goal} <!-- counter -->`;
  },
});

const SliderMarkdown = Slider.extend({
  markdownTokenizer: {
    name: 'slider',
    level: 'block',
    start: lineStart(SLIDER_LINE),
    tokenize(src) {
      const match = SLIDER_LINE.exec(src);
      if (!match) return undefined;
      const [raw, label, value, unit = '', min, max] = match;
      return { type: 'slider', raw, label, value: Number(value), unit, min: Number(min), max: Number(max) };
    },
  },
  parseMarkdown(token: MarkdownToken, helpers) {
    const { label, value, unit, min, max } = token;
    return helpers.createNode('slider', { label, value, unit, min, max });
  },
  renderMarkdown(node: JSONContent) {
    const attrs = node.attrs ?? {};
    const unit = attrs.unit ? ` ${attrs.unit}` : '';
    const range = `(${formatNumber(attrs.min, 0)} to ${formatNumber(attrs.max, 100)})`;
    return `${attrs.label ?? ''}: ${formatNumber(attrs.value, 0)}${unit} ${range} <!-- slider -->`;
  },
});

const CalloutMarkdown = Callout.extend({
  markdownTokenizer: {
    name: 'callout',
    level: 'block',
    start: lineStart(CALLOUT_START),
    tokenize(src, _tokens, lexer) {
      const start = CALLOUT_START.exec(src);
      const variant = start ? MARKER_VARIANTS[start[1].toLowerCase()] : undefined;
      if (!start || !variant) return undefined;
      const lines = src.split('\n');
      let end = 1;
      while (end < lines.length && /^ {0,3}>/.test(lines[end])) end++;
      const inner = lines
        .slice(1, end)
        .map((line) => line.replace(/^ {0,3}> ?/, ''))
        .join('\n');
      const raw = lines.slice(0, end).join('\n') + (end < lines.length ? '\n' : '');
      return { type: 'callout', raw, variant, tokens: lexer.blockTokens(inner) };
    },
  },
  parseMarkdown(token: MarkdownToken, helpers) {
    const content = helpers.parseChildren(token.tokens ?? []);
    return helpers.createNode(
      'callout',
      { variant: token.variant },
      content.length > 0 ? content : [{ type: 'paragraph' }],
    );
  },
  renderMarkdown(node: JSONContent, helpers) {
    const marker = `> [!${VARIANT_MARKERS[String(node.attrs?.variant)] ?? 'NOTE'}]`;
    const blocks = (node.content ?? []).map((child, index) =>
      (helpers.renderChild?.(child, index) ?? helpers.renderChildren([child]))
        .split('\n')
        .map((line) => (line.trim() === '' ? '>' : `> ${line}`))
        .join('\n'),
    );
    return [marker, blocks.join('\n>\n')].join('\n');
  },
});

const MARKDOWN_FORMS: Record<string, AnyExtension> = {
  counter: CounterMarkdown,
  slider: SliderMarkdown,
  callout: CalloutMarkdown,
};

/** The editor's extensions with the program's blocks swapped for their Markdown-aware forms. */
export function withMarkdownForms(extensions: AnyExtension[]): AnyExtension[] {
  return extensions.map((extension) => MARKDOWN_FORMS[extension.name] ?? extension);
}
