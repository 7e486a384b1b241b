import { useEffect, useState } from 'react';
import { directoryCloud } from './directoryCloud';
import { boxArtFor, subscribeDirectory, type DirectoryCloud } from './streamingDirectory';

/**
 * The box art URL of a game name, or null while none is known (the badge then
 * shows initials). Asks again when the streaming directory finishes loading,
 * since a name may be listed there.
 */
export function useBoxArt(name: string, cloud: DirectoryCloud | null = directoryCloud()): string | null {
  const [art, setArt] = useState<{ name: string; url: string | null } | null>(null);
  useEffect(() => {
    let active = true;
    const look = () =>
      boxArtFor(cloud, name).then(
        (url) => {
          if (active) setArt({ name, url });
        },
        () => {},
      );
    look();
    const stop = subscribeDirectory(look);
    return () => {
      active = false;
      stop();
    };
  }, [cloud, name]);
  return art?.name === name ? art.url : null;
}
