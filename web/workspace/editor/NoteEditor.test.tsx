// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import { freshCache } from '../../data/testCache';
import { NoteEditor } from './NoteEditor';

describe('NoteEditor', () => {
  it('shows "Loading note" until the document is ready, then the editor', async () => {
    const view = render(
      <NoteEditor db={freshCache()} noteId="n1" editable seedText="" live={null} onText={() => {}} />,
    );
    expect(screen.getByRole('status', { name: 'Loading note' })).toBeTruthy();
    await waitFor(() => expect(screen.getByLabelText('Note content')).toBeTruthy());
    expect(screen.queryByRole('status', { name: 'Loading note' })).toBeNull();
    view.unmount();
  });
});
