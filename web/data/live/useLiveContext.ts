import { useMemo } from 'react';
import { useAuth } from '../auth';
import { cloudClient } from '../cloudClient';
import { colorFor } from '../colors';
import { getDeviceId } from '../ids';
import type { LiveContext } from '../noteDoc';
import { SupabaseNoteCloud } from './supabaseNoteCloud';

/**
 * The live context of an open note, for the workspace and the overlay alike:
 * a signed-in user with the cloud service configured edits with others; a
 * guest edits alone (null).
 */
export function useLiveContext(canEdit: boolean): LiveContext | null {
  const auth = useAuth();
  const userId = auth.status === 'signed-in' ? (auth.session?.user.id ?? null) : null;
  const name = auth.profile?.displayName || 'Player';
  return useMemo(() => {
    const client = userId ? cloudClient() : null;
    if (!client || !userId) return null;
    return {
      cloud: new SupabaseNoteCloud(client),
      userId,
      clientId: getDeviceId(),
      name,
      color: colorFor(userId),
      canEdit,
    };
  }, [userId, name, canEdit]);
}
