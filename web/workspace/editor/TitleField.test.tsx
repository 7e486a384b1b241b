// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { LocalCache } from '../../data/localCache';
import { TITLE_SAVE_DELAY_MS, TitleField } from './TitleField';

const saved = vi.hoisted(() => [] as { noteId: string; title: unknown }[]);
vi.mock('../../data/noteOps', async (original) => ({
  ...(await original<typeof import('../../data/noteOps')>()),
  updateNote: async (_db: unknown, noteId: string, patch: { title?: string }) => {
    saved.push({ noteId, title: patch.title });
  },
}));

const db = {} as LocalCache;

beforeEach(() => {
  saved.length = 0;
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function renderField(title = 'Old title', editable = true) {
  const view = render(<TitleField db={db} noteId="n1" title={title} editable={editable} className="x-title" />);
  const field = screen.getByRole('textbox', { name: 'Note title' }) as HTMLInputElement;
  const rerender = (next: string) =>
    view.rerender(<TitleField db={db} noteId="n1" title={next} editable={editable} className="x-title" />);
  return { view, field, rerender };
}

function type(field: HTMLInputElement, text: string) {
  fireEvent.focus(field);
  fireEvent.change(field, { target: { value: text } });
}

describe('the note title field', () => {
  it('shows the default title as an empty field with its placeholder, read-only for a viewer', () => {
    const { field } = renderField('Untitled', false);
    expect([field.value, field.placeholder, field.readOnly, field.className]).toEqual([
      '',
      'Untitled',
      true,
      'x-title',
    ]);
  });

  it('stores what is typed after a pause, once', () => {
    const { field } = renderField();
    type(field, 'Boss');
    act(() => vi.advanceTimersByTime(TITLE_SAVE_DELAY_MS - 1));
    type(field, 'Boss order');
    act(() => vi.advanceTimersByTime(TITLE_SAVE_DELAY_MS - 1));
    expect(saved).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    fireEvent.blur(field);
    expect(saved).toEqual([{ noteId: 'n1', title: 'Boss order' }]);
  });

  it.each([
    ['leaving the field', (_view: unknown, field: HTMLInputElement) => fireEvent.blur(field)],
    ['the field going', (view: { unmount(): void }) => view.unmount()],
    ['the page being hidden', () => window.dispatchEvent(new Event('pagehide'))],
  ] as const)('stores a typed title at once on %s', (_case, leave) => {
    const { view, field } = renderField();
    type(field, '  ');
    act(() => leave(view, field));
    expect(saved).toEqual([{ noteId: 'n1', title: 'Untitled' }]);
  });

  it('stores nothing when the typed title is the stored one', () => {
    const { field } = renderField();
    type(field, 'Old title');
    fireEvent.blur(field);
    expect(saved).toEqual([]);
  });

  it('follows the stored title, except while the user is typing', () => {
    const { field, rerender } = renderField();
    rerender('From elsewhere');
    expect(field.value).toBe('From elsewhere');
    type(field, 'Mine');
    rerender('Another window');
    expect(field.value).toBe('Mine');
    fireEvent.blur(field);
    rerender('Mine');
    rerender('Later');
    expect(field.value).toBe('Later');
  });
});
