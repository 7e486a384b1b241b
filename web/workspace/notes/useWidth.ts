import { useEffect, useState } from 'react';
import { widthOf, type Width } from './layout';

export function useWidth(): Width {
  const [width, setWidth] = useState(() => widthOf(window.innerWidth));
  useEffect(() => {
    const update = () => setWidth(widthOf(window.innerWidth));
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return width;
}
