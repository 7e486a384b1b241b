// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import * as Y from 'yjs';
import { caretElement, showsCaret } from './remoteCarets';

const doc = new Y.Doc();
const text = doc.getText('t');
text.insert(0, 'hello');
const at = (index: number) => Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(text, index));
const caret = { anchor: at(2), head: at(2) };
const range = { anchor: at(1), head: at(4) };
const user = (key: string, typing: boolean) => ({ key, name: 'Ann', color: '#f472b6', typing, selecting: false });

describe('showsCaret', () => {
  it.each([
    ['typing, collapsed caret', { user: user('u2:d1', true), cursor: caret }, true],
    ['idle, collapsed caret', { user: user('u2:d1', false), cursor: caret }, false],
    ['idle with a selection', { user: user('u2:d1', false), cursor: range }, true],
    ['idle without a cursor', { user: user('u2:d1', false) }, false],
    ['own key in another window', { user: user('u1:d1', true), cursor: range }, false],
    ['no user field', { cursor: range }, false],
  ])('%s', (_name, state, expected) => {
    expect(showsCaret(state, 'u1:d1')).toBe(expected);
  });
});

describe('caretElement', () => {
  it.each([
    ['a colour in the expected form', { name: 'Ann', color: '#f472b6' }, 'rgb(244, 114, 182)', 'Ann'],
    [
      'a style injected as colour',
      { name: 'Ann', color: 'red;background:url(https://x.test/a.png)' },
      'rgb(139, 92, 246)',
      'Ann',
    ],
    ['a long name and no colour', { name: 'N'.repeat(80) }, 'rgb(139, 92, 246)', 'N'.repeat(32)],
  ])('%s', (_case, user, background, label) => {
    const caret = caretElement(user);
    const tag = caret.querySelector('.tavrel-caret-label') as HTMLElement;
    expect(tag.style.backgroundColor).toBe(background);
    expect(tag.textContent).toBe(label);
    expect(caret.getAttribute('style')).not.toContain('url(');
  });
});
