// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { installHostStandIn } from '../../data/hostStandIn';
import { allowsContextMenu, markTitleBarWindow } from './windowFrame';

afterEach(() => {
  delete (window as { __TAVREL_INTERNALS__?: unknown }).__TAVREL_INTERNALS__;
  document.documentElement.className = '';
  document.body.innerHTML = '';
});

function injectShell(label: string) {
  installHostStandIn({ label });
}

describe('markTitleBarWindow', () => {
  it.each([
    [null, false],
    ['overlay', false],
    ['main', true],
  ])('window %s gets the class: %s', (label, marked) => {
    if (label) injectShell(label);
    markTitleBarWindow();
    expect(document.documentElement.classList.contains('has-titlebar')).toBe(marked);
  });
});

describe('allowsContextMenu', () => {
  it.each([
    ['<p id="t">text</p>', false],
    ['<button id="t">b</button>', false],
    ['<input id="t">', true],
    ['<textarea id="t"></textarea>', true],
    ['<label><input><span id="t">x</span></label>', false],
  ])('%s: %s', (html, allowed) => {
    document.body.innerHTML = html;
    expect(allowsContextMenu(document.getElementById('t'))).toBe(allowed);
  });

  it('allows it inside editable content and not for non-elements', () => {
    document.body.innerHTML = '<div contenteditable="true"><b id="t">bold</b></div>';
    const inner = document.getElementById('t') as HTMLElement;
    // jsdom does not compute isContentEditable; stand in for the browser.
    Object.defineProperty(inner, 'isContentEditable', { value: true });
    expect(allowsContextMenu(inner)).toBe(true);
    expect(allowsContextMenu(null)).toBe(false);
    expect(allowsContextMenu(window)).toBe(false);
  });
});
