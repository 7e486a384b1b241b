// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Modal } from './Modal';

afterEach(cleanup);

function renderModal(onClose = vi.fn()) {
  const opener = document.createElement('button');
  document.body.appendChild(opener);
  opener.focus();
  const view = render(
    <Modal title="Add a game" onClose={onClose}>
      <input aria-label="Search games" />
    </Modal>,
  );
  return { onClose, opener, view };
}

describe('Modal', () => {
  it('focuses the first field on open and returns focus on close', () => {
    const { opener, view } = renderModal();
    expect(document.activeElement).toBe(screen.getByLabelText('Search games'));
    act(() => view.unmount());
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it.each([
    ['Escape', (dialog: HTMLElement) => fireEvent.keyDown(dialog, { key: 'Escape' })],
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close' }))],
    ['a press on the backdrop', (dialog: HTMLElement) => fireEvent.mouseDown(dialog.parentElement!)],
  ])('closes on %s', (_name, act) => {
    const { onClose } = renderModal();
    act(screen.getByRole('dialog'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('stays open on a press inside the panel', () => {
    const { onClose } = renderModal();
    fireEvent.mouseDown(screen.getByLabelText('Search games'));
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe('Modal names', () => {
  it('is named by its title', () => {
    render(
      <Modal title="Remove Valorant?" onClose={() => {}}>
        <p>body</p>
      </Modal>,
    );
    expect(screen.getByRole('dialog', { name: 'Remove Valorant?' })).toBeTruthy();
    cleanup();
  });
});
